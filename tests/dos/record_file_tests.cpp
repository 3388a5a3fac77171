// Record files: bytes on the disk, positions, errors and DOS's refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "dos/fault.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

class RecordFileTest : public DosTest {};

int CaughtNumber(const std::function<void()>& action, std::string* line = nullptr) {
  try {
    action();
  } catch (const dos::RuntimeError& error) {
    if (line != nullptr) *line = dos::RuntimeErrorLine(error);
    return error.ExitCode();
  }
  return 0;
}

TEST_F(RecordFileTest, WritesRecordsAtPositionsAndReadsThemBack) {
  dos::RecordFile file;
  file.Create("DATA.DAT", 3);
  auto first = ToBytes("ABCDEF");
  file.Write(first);
  file.Seek(1);
  auto patch = ToBytes("xyz");
  file.Write(patch);
  EXPECT_EQ(file.Position(), 2);
  EXPECT_EQ(file.Size(), 2);
  file.Seek(4);  // beyond the end: the gap reads as zeros
  file.Write(ToBytes("123"));
  file.Close();
  EXPECT_EQ(Bytes("data.dat"), std::string("ABCxyz\0\0\0\0\0\0" "123", 15));

  ASSERT_EQ(file.TryOpen("data.DAT", 3, dos::Access::Read), DosError::None);
  EXPECT_EQ(file.Size(), 5);
  std::vector<std::uint8_t> record(3);
  file.Seek(1);
  file.Read(record);
  EXPECT_EQ(std::string(record.begin(), record.end()), "xyz");
  std::vector<std::uint8_t> many(9 * 3);
  file.Seek(3);
  EXPECT_EQ(file.ReadSome(many), 2u);
  EXPECT_EQ(std::string(many.begin(), many.begin() + 6), std::string("\0\0\0" "123", 6));
}

TEST_F(RecordFileTest, ReadingPastTheEndIsError100WithTheDosName) {
  Put("SHORT.DAT", "12345");  // one whole record of 4 and a part
  dos::RecordFile file;
  file.Open("short.dat", 4, dos::Access::Read);
  EXPECT_EQ(file.Size(), 1);
  EXPECT_EQ(file.SizeBytes(), 5);
  std::vector<std::uint8_t> record(4);
  file.Read(record);
  std::string line;
  EXPECT_EQ(CaughtNumber([&] { file.Read(record); }, &line), 100);
  EXPECT_EQ(line, "Runtime error 100: disk read error, reading short.dat");
}

TEST_F(RecordFileTest, OpenFailuresGiveTheDosErrorNumbers) {
  Put("dir/EXISTS.DAT", "x");
  fs::create_directories(root_ / "sub.dat");
  const struct {
    const char* dos_name;
    DosError error;
  } cases[] = {
      {"MISSING.DAT", DosError::FileNotFound},
      {"NODIR\\MISSING.DAT", DosError::PathNotFound},
      {"DIR\\EXISTS.DAT\\X.DAT", DosError::PathNotFound},
      {"SUB.DAT", DosError::AccessDenied},
  };
  for (const auto& [dos_name, error] : cases) {
    dos::RecordFile file;
    EXPECT_EQ(file.TryOpen(dos_name, 1), error) << dos_name;
    EXPECT_FALSE(file.IsOpen());
  }
  dos::RecordFile file;
  EXPECT_EQ(file.TryCreate("NODIR\\NEW.DAT", 1), DosError::PathNotFound);
  EXPECT_EQ(file.TryCreate("SUB.DAT", 1), DosError::AccessDenied);
  std::string line;
  EXPECT_EQ(CaughtNumber([&] { file.Open("C:\\NOWHERE.DAT", 1); }), 3);
  EXPECT_EQ(CaughtNumber([&] { file.Open("MISSING.DAT", 1); }, &line), 2);
  EXPECT_EQ(line, "Runtime error 002: file not found, opening MISSING.DAT");
}

TEST_F(RecordFileTest, OnlyRegularFilesOpenAndAPipeNeverBlocks) {
  // A FIFO named like a data file would block an open for reading until a
  // writer comes; DOS has no such files, so they are refused like a directory.
  ASSERT_EQ(::mkfifo((root_ / "9.msg").c_str(), 0644), 0);
  dos::RecordFile file;
  EXPECT_EQ(file.TryOpen("9.MSG", 1, dos::Access::Read), DosError::AccessDenied);
  EXPECT_EQ(file.TryOpen("9.MSG", 1), DosError::AccessDenied);
  EXPECT_EQ(file.TryCreate("9.MSG", 1), DosError::AccessDenied);
  dos::TextFile text;
  EXPECT_EQ(text.TryOpenRead("9.MSG"), DosError::AccessDenied);
}

// Refusing links, an open or a create never goes through a symbolic link at
// the name (to a file, to nothing) nor opens a pipe: error 5, and the
// target stays as it was. A plain file opens as ever, and a link higher up
// the path is followed.
TEST_F(RecordFileTest, RefusingLinksOpensPlainFilesOnly) {
  Put("outside/target.dat", "keep");
  Put("net/plain.dat", "plain");
  fs::create_symlink(root_ / "outside/target.dat", root_ / "net/linked.dat");
  fs::create_symlink(root_ / "outside/none.dat", root_ / "net/dangling.dat");
  ASSERT_EQ(::mkfifo((root_ / "net/pipe.dat").c_str(), 0644), 0);
  fs::create_directory_symlink(root_ / "net", root_ / "alias");
  for (const char* name : {"NET\\LINKED.DAT", "NET\\DANGLING.DAT", "NET\\PIPE.DAT"}) {
    dos::RecordFile file;
    EXPECT_EQ(file.TryOpen(name, 1, dos::Access::Read, dos::Links::Refuse), DosError::AccessDenied) << name;
    EXPECT_EQ(file.TryOpen(name, 1, dos::Access::ReadWrite, dos::Links::Refuse), DosError::AccessDenied) << name;
    EXPECT_EQ(file.TryCreate(name, 1, dos::Links::Refuse), DosError::AccessDenied) << name;
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(Bytes("outside/target.dat"), "keep");
  EXPECT_FALSE(HostHas("outside/none.dat"));
  dos::RecordFile file;
  EXPECT_EQ(file.TryOpen("ALIAS\\PLAIN.DAT", 1, dos::Access::ReadWrite, dos::Links::Refuse), DosError::None);
  file.Close();
  EXPECT_EQ(file.TryOpen("NET\\LINKED.DAT", 1, dos::Access::Read), DosError::None);  // followed by default
  file.Close();
}

TEST_F(RecordFileTest, ARemovedWorkingDirectoryStopsInsteadOfFallingBackToTheRoot) {
  fs::create_directory(root_ / "gone");
  fs::current_path(root_ / "gone");
  fs::remove(root_ / "gone");
  dos::RecordFile file;
  std::string line;
  EXPECT_EQ(CaughtNumber([&] { (void)file.TryCreate("QUILLATE.DAT", 1); }, &line), 3);
  EXPECT_EQ(line, "Runtime error 003: path not found, reading the current directory");
  EXPECT_FALSE(fs::exists("/quillate.dat"));
  fs::current_path(root_);
}

TEST_F(RecordFileTest, ReadOnlyFilesAreRefusedForWritingEvenAsRoot) {
  Put("LOCKED.DAT", "keep");
  fs::permissions(root_ / "LOCKED.DAT", fs::perms::owner_read | fs::perms::group_read);
  dos::RecordFile file;
  EXPECT_EQ(file.TryOpen("LOCKED.DAT", 1, dos::Access::ReadWrite), DosError::AccessDenied);
  EXPECT_EQ(file.TryCreate("locked.dat", 1), DosError::AccessDenied);
  EXPECT_EQ(dos::TryDelete("LOCKED.DAT"), DosError::AccessDenied);
  EXPECT_EQ(file.TryOpen("LOCKED.DAT", 1, dos::Access::Read), DosError::None);
  EXPECT_EQ(CaughtNumber([&] { file.Write(ToBytes("x")); }), 5);
  file.Close();
  EXPECT_EQ(Bytes("LOCKED.DAT"), "keep");
}

TEST_F(RecordFileTest, CreateTruncatesAndNewFilesAreWritableWhateverTheUmask) {
  Put("OLD.DAT", "old contents");
  dos::RecordFile file;
  file.Create("OLD.DAT", 1);
  file.Close();
  EXPECT_EQ(Bytes("OLD.DAT"), "");
  mode_t old_mask = dos::host::SetUmask(0277);
  DosError created = file.TryCreate("FRESH.DAT", 1);
  dos::host::SetUmask(old_mask);
  ASSERT_EQ(created, DosError::None);
  file.Close();
  EXPECT_NE(fs::status(root_ / "fresh.dat").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(dos::GetAttributes("FRESH.DAT").value_or(0xFF) & dos::attr::ReadOnly, 0);
}

TEST_F(RecordFileTest, AFullDiskIsError101WhenTheBufferGoesOut) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  dos::RecordFile file;
  ASSERT_EQ(file.TryOpen("\\dev\\FULL", 4), DosError::None);
  file.Write(ToBytes("abcd"));  // buffered: nothing is written yet
  std::string line;
  EXPECT_EQ(CaughtNumber([&] { file.Close(); }, &line), 101);
  EXPECT_EQ(line, "Runtime error 101: disk write error, writing \\dev\\FULL");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordFileTest, RecordsCostNoHostOperationOfTheirOwn) {
  dos::testing::FailOperation(0, DosError::None);
  dos::RecordFile file;
  file.Create("MANY.DAT", 16);
  std::vector<std::uint8_t> record(16, 0x5A);
  for (int i = 0; i < 1000; ++i) file.Write(record);
  file.Seek(0);
  for (int i = 0; i < 1000; ++i) file.Read(record);
  file.Close();
  EXPECT_LE(dos::testing::OperationCount(), 6u);  // open, a few transfers, close
  EXPECT_EQ(fs::file_size(root_ / "many.dat"), 16000u);
}

// Pieces of a window's size (64 KB) or more go between the host and the
// caller directly; buffered bytes on either side and on another handle of
// the same file are handed over first, and a full disk stops such a write
// at once.
TEST_F(RecordFileTest, PiecesAsLargeAsTheWindowPassItAndStayInOrder) {
  std::string expected = "he" + std::string(100000, 'L') + "tail";
  dos::RecordFile writer;
  dos::RecordFile reader;
  writer.Create("LARGE.DAT", 1);
  reader.Open("large.dat", 1, dos::Access::Read);
  writer.Write(ToBytes("head"));  // still in the window
  writer.Seek(2);
  writer.Write(ToBytes(std::string(100000, 'L')));  // over "ad"
  writer.Write(ToBytes("tail"));
  writer.Seek(50000);
  writer.Write(ToBytes("mid"));  // in the window again, over the large piece
  expected.replace(50000, 3, "mid");
  std::vector<std::uint8_t> whole(expected.size());
  reader.Read(whole);  // large: the writer's window goes out first
  EXPECT_EQ(std::string(whole.begin(), whole.end()), expected);
  writer.Seek(0);
  writer.Read(whole);
  EXPECT_EQ(std::string(whole.begin(), whole.end()), expected);
  writer.Close();
  reader.Close();
  EXPECT_EQ(fs::file_size(root_ / "large.dat"), expected.size());
  if (!fs::exists("/dev/full")) return;
  dos::RecordFile full;
  ASSERT_EQ(full.TryOpen("\\dev\\FULL", 1), DosError::None);
  EXPECT_EQ(CaughtNumber([&] { full.Write(ToBytes(std::string(70000, 'x'))); }), 101);
}

TEST_F(RecordFileTest, TwoHandlesOnOneFileSeeEachOthersWrites) {
  Put("SHARED.DAT", "aaaabbbb");
  dos::RecordFile writer;
  dos::RecordFile reader;
  writer.Open("SHARED.DAT", 4);
  reader.Open("shared.dat", 4, dos::Access::Read);
  std::vector<std::uint8_t> record(4);
  reader.Read(record);  // the reader's window now holds the whole file
  writer.Seek(1);
  writer.Write(ToBytes("BBBB"));
  writer.Write(ToBytes("CCCC"));
  EXPECT_EQ(reader.Size(), 3);
  reader.Read(record);
  EXPECT_EQ(std::string(record.begin(), record.end()), "BBBB");
  reader.Read(record);
  EXPECT_EQ(std::string(record.begin(), record.end()), "CCCC");
  writer.Close();
  reader.Close();
  EXPECT_EQ(Bytes("SHARED.DAT"), "aaaaBBBBCCCC");
}

TEST_F(RecordFileTest, ClosedFilesAreError103) {
  dos::RecordFile file;
  std::vector<std::uint8_t> record(1);
  EXPECT_EQ(CaughtNumber([&] { file.Read(record); }), 103);
  EXPECT_EQ(CaughtNumber([&] { file.Write(record); }), 103);
  EXPECT_EQ(CaughtNumber([&] { file.Seek(0); }), 103);
}

TEST_F(RecordFileTest, OneExclusiveLockAtATimeFollowingAReplacedFile) {
  Put("BOARDS.DAT", "1234");
  dos::RecordFile first;
  dos::RecordFile second;
  first.Open("BOARDS.DAT", 4, dos::Access::Read);
  second.Open("boards.dat", 4, dos::Access::Read);
  ASSERT_EQ(first.TryLockExclusive(), DosError::None);
  EXPECT_EQ(second.TryLockExclusive(), DosError::LockViolation);
  first.Close();
  EXPECT_EQ(second.TryLockExclusive(), DosError::None);
  second.Close();

  // A file renamed over the name after our open: the lock lands on the new one.
  dos::RecordFile stale;
  stale.Open("BOARDS.DAT", 4, dos::Access::Read);
  Put("BOARDS.NEW", "5678");
  dos::Replace("BOARDS.NEW", "BOARDS.DAT");
  ASSERT_EQ(stale.TryLockExclusive(), DosError::None);
  std::vector<std::uint8_t> record(4);
  stale.Read(record);
  EXPECT_EQ(std::string(record.begin(), record.end()), "5678");
  dos::RecordFile fresh;
  fresh.Open("BOARDS.DAT", 4, dos::Access::Read);
  EXPECT_EQ(fresh.TryLockExclusive(), DosError::LockViolation);
}

}  // namespace
}  // namespace dos_test
