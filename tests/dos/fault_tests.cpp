// The failure seam: the k-th host operation fails with the chosen error.
#include <gtest/gtest.h>

#include "dos/fault.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

class FaultTest : public DosTest {};

// Creates a file, writes two records, closes it: the operation under sweep.
DosError WriteSmallFile() {
  dos::RecordFile file;
  if (DosError error = file.TryCreate("OUT.DAT", 2); error != DosError::None) return error;
  try {
    file.Write(ToBytes("abcd"));
    file.Close();
  } catch (const dos::RuntimeError& error) {
    return error.Error();
  }
  return DosError::None;
}

TEST_F(FaultTest, EveryOperationOfACreateAndWriteCanBeFailed) {
  dos::testing::FailOperation(0, DosError::None);
  ASSERT_EQ(WriteSmallFile(), DosError::None);
  std::uint64_t operations = dos::testing::OperationCount();
  ASSERT_GE(operations, 3u);  // open, write, close at least
  for (std::uint64_t k = 1; k <= operations; ++k) {
    dos::testing::FailOperation(k, DosError::DiskWriteError);
    EXPECT_EQ(WriteSmallFile(), DosError::DiskWriteError) << "operation " << k;
  }
  dos::testing::FailOperation(operations + 1, DosError::DiskWriteError);
  EXPECT_EQ(WriteSmallFile(), DosError::None);
  dos::testing::ResetFaults();
  EXPECT_EQ(Bytes("out.dat"), "abcd");
}

TEST_F(FaultTest, TheInjectedErrorIsWhatTheCallerSees) {
  Put("IN.DAT", "data");
  dos::testing::FailOperation(1, DosError::TooManyOpenFiles);
  try {
    (void)dos::FindAll("*.DAT");
    FAIL() << "a failed directory search gave a listing";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 4);
  }
  const struct {
    DosError injected;
  } cases[] = {{DosError::AccessDenied}, {DosError::TooManyOpenFiles}, {DosError::DiskReadError}};
  for (const auto& [injected] : cases) {
    dos::testing::FailOperation(1, injected);
    dos::RecordFile file;
    EXPECT_EQ(file.TryOpen("IN.DAT", 1, dos::Access::Read), injected);
  }
  dos::testing::FailOperation(2, DosError::DiskReadError);  // the read after the open
  dos::RecordFile file;
  ASSERT_EQ(file.TryOpen("IN.DAT", 1, dos::Access::Read), DosError::None);
  std::vector<std::uint8_t> bytes(4);
  try {
    file.Read(bytes);
    FAIL();
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(dos::RuntimeErrorLine(error), "Runtime error 100: disk read error, reading IN.DAT");
  }
  dos::testing::FailOperation(1, DosError::AccessDenied);
  EXPECT_EQ(dos::TryDelete("IN.DAT"), DosError::AccessDenied);
  EXPECT_TRUE(dos::Exists("IN.DAT"));
}

}  // namespace
}  // namespace dos_test
