// The import under failing I/O: whichever operation fails, the message file
// holds either its old or its new content, whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/error.h"
#include "dos/fault.h"
#include "msgblock/block_files.h"
#include "msgblock/work_dir.h"

namespace {

using tools_test::Exists;
using tools_test::ReadFile;
using tools_test::WorkDir;
using tools_test::WriteFile;

const std::string OldContent = "A {\r\na\r\n}\r\nB {\r\nold\r\n}\r\nC {c}\r\n";
const std::string NewContent = "A {\r\na\r\n}\r\nB {new 1\r\nnew 2\r\n}\r\nC {c}\r\n";

struct SweepResult {
  int failed = 0;
  int succeeded = 0;
};

// Runs the import once per I/O operation, failing that one operation with
// `error`, and checks the message file after every run.
SweepResult SweepImport(const std::filesystem::path& message_path, const std::string& message_name,
                        dos::DosError error) {
  const auto setup = [&] {
    WriteFile(message_path, OldContent);
    WriteFile("MSGDUMP.MSG", "new 1\r\nnew 2\r\n");
  };
  setup();
  dos::testing::FailOperation(0, error);
  EXPECT_EQ(msgblock::ImportBlock(message_name, "B"), msgblock::ImportResult::Replaced);
  const std::uint64_t operations = dos::testing::OperationCount();
  EXPECT_GT(operations, 4u);
  SweepResult result;
  for (std::uint64_t k = 1; k <= operations + 1; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(operations));
    setup();
    dos::testing::FailOperation(k, error);
    try {
      msgblock::ImportBlock(message_name, "B");
      ++result.succeeded;
      EXPECT_EQ(ReadFile(message_path), NewContent);
    } catch (const dos::RuntimeError& failure) {
      ++result.failed;
      const std::string content = ReadFile(message_path);
      EXPECT_TRUE(content == OldContent || content == NewContent) << dos::RuntimeErrorLine(failure);
    }
    dos::testing::ResetFaults();
    EXPECT_FALSE(Exists("quitemp.$$$")) << "work file left";
    EXPECT_FALSE(Exists(message_path.parent_path() / "quitemp.$$$")) << "copy beside left";
  }
  return result;
}

TEST(ImportFaults, EveryFailedOperationLeavesOldOrNew) {
  for (const auto error : {dos::DosError::DiskWriteError, dos::DosError::AccessDenied}) {
    WorkDir dir;
    const SweepResult result = SweepImport(dir.Path() / "QUILLATE.MSG", "QUILLATE.MSG", error);
    EXPECT_GT(result.failed, 4);
    EXPECT_GE(result.succeeded, 1);  // the run past the last operation
  }
}

// A rename that cannot reach the message file (error 17, as between two
// file systems) takes the copy beside the message file instead.
TEST(ImportFaults, RenameAcrossDevicesFallsBackToACopyBeside) {
  WorkDir dir;
  std::filesystem::create_directory(dir.Path() / "text");
  const auto message_path = dir.Path() / "text" / "QUILLATE.MSG";
  const SweepResult result = SweepImport(message_path, message_path.string(), dos::DosError::NotSameDevice);
  // The run whose rename failed went through the copy and still succeeded.
  EXPECT_GE(result.succeeded, 2);
  EXPECT_FALSE(Exists(dir.Path() / "text" / "quitemp.$$$"));
  EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
}

// The same on two real file systems, when the host has a separate tmpfs:
// every operation of the import, the copy included, failed in turn.
TEST(ImportFaults, MessageFileOnAnotherFileSystem) {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code error;
  if (!std::filesystem::is_directory(shm, error)) GTEST_SKIP() << "no /dev/shm";
  std::string pattern = (shm / "qui-tools-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "/dev/shm not writable";
  const std::filesystem::path other = pattern;
  {
    WorkDir dir;
    const auto message_path = other / "QUILLATE.MSG";
    const SweepResult result = SweepImport(message_path, message_path.string(), dos::DosError::DiskWriteError);
    EXPECT_GE(result.succeeded, 1);
    EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
  }
  std::filesystem::remove_all(other, error);
}

}  // namespace
