// Error numbers, their texts and the run-time error line.
#include <gtest/gtest.h>

#include <cerrno>

#include "dos/error.h"
#include "dos/error_detail.h"

namespace {

using dos::DosError;

TEST(DosErrorTest, HostErrnoMapsToTheNumberDosReports) {
  const struct {
    int host_errno;
    int dos_number;
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},  {EACCES, 5},
      {EPERM, 5},  {EROFS, 5},   {EISDIR, 5},       {EBADF, 6},  {EXDEV, 17},  {ENOSPC, 101},
      {EDQUOT, 101}, {EFBIG, 101}, {EIO, 100},      {0, 0},
  };
  for (const auto& [host_errno, dos_number] : cases) {
    EXPECT_EQ(static_cast<int>(dos::DosErrorFromErrno(host_errno)), dos_number) << "errno " << host_errno;
  }
}

TEST(DosErrorTest, EveryNumberHasItsText) {
  const struct {
    DosError error;
    const char* text;
  } cases[] = {
      {DosError::FileNotFound, "file not found"},
      {DosError::PathNotFound, "path not found"},
      {DosError::TooManyOpenFiles, "too many open files"},
      {DosError::AccessDenied, "access denied"},
      {DosError::InvalidHandle, "invalid handle"},
      {DosError::InvalidDrive, "invalid drive"},
      {DosError::NotSameDevice, "not same device"},
      {DosError::NoMoreFiles, "no more files"},
      {DosError::DiskReadError, "disk read error"},
      {DosError::DiskWriteError, "disk write error"},
      {DosError::FileNotAssigned, "file not assigned"},
      {DosError::FileNotOpen, "file not open"},
      {DosError::FileNotOpenForInput, "file not open for input"},
      {DosError::FileNotOpenForOutput, "file not open for output"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(dos::DosErrorText(error), text);
}

TEST(DosErrorTest, RuntimeErrorLineNamesNumberMeaningOperationAndFile) {
  dos::RuntimeError error(DosError::FileNotFound, "opening", "C:\\BBS\\MSGS\\GENERAL.IDX", "/srv/c/bbs/msgs/general.idx");
  EXPECT_EQ(dos::RuntimeErrorLine(error), "Runtime error 002: file not found, opening C:\\BBS\\MSGS\\GENERAL.IDX");
  EXPECT_EQ(error.ExitCode(), 2);
  EXPECT_EQ(error.HostPath(), "/srv/c/bbs/msgs/general.idx");
  try {
    dos::Fail(DosError::DiskWriteError, "writing", "GENERAL.MTX at byte 1234");
    FAIL() << "Fail returned";
  } catch (const dos::RuntimeError& thrown) {
    EXPECT_EQ(dos::RuntimeErrorLine(thrown), "Runtime error 101: disk write error, writing GENERAL.MTX at byte 1234");
    EXPECT_EQ(thrown.ExitCode(), 101);
  }
}

TEST(DosErrorTest, TheWholeLineAddsTheHostPathAndTheHostsOwnReason) {
  dos::detail::NoteHostError(ENOSPC, DosError::DiskWriteError);
  const dos::RuntimeError full(DosError::DiskWriteError, "writing", "C:\\BBS\\MSGS\\GENERAL.MTX", "/srv/c/general.mtx");
  EXPECT_STREQ(full.what(),
               "Runtime error 101: disk write error, writing C:\\BBS\\MSGS\\GENERAL.MTX (/srv/c/general.mtx: no space "
               "left on device)");
  EXPECT_EQ(dos::RuntimeErrorLine(full), "Runtime error 101: disk write error, writing C:\\BBS\\MSGS\\GENERAL.MTX");
  // A host error noted for another DOS error is not this one's reason.
  dos::detail::NoteHostError(ENOENT, DosError::FileNotFound);
  const dos::RuntimeError short_read(DosError::DiskReadError, "reading", "X.DAT at byte 5", "/srv/c/x.dat");
  EXPECT_STREQ(short_read.what(), "Runtime error 100: disk read error, reading X.DAT at byte 5 (/srv/c/x.dat)");
  // Taken once: a later error of the same number does not inherit it.
  dos::detail::NoteHostError(ENOSPC, DosError::DiskWriteError);
  (void)dos::RuntimeError(DosError::DiskWriteError, "writing", "A.DAT", "/srv/c/a.dat");
  const dos::RuntimeError later(DosError::DiskWriteError, "writing", "B.DAT", "/srv/c/b.dat");
  EXPECT_STREQ(later.what(), "Runtime error 101: disk write error, writing B.DAT (/srv/c/b.dat)");
}

}  // namespace
