// Publishing a new file whole: the name appears only with all the bytes
// behind it, an existing name is never replaced, and a failure at any step
// leaves neither the file nor a work file.
#include "dos/publish.h"
#include "dos/whole_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "dos/fault.h"
#include "dos/host_io.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

// Each test runs once the unnamed way and once the work-name way.
class PublishTest : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::testing::PublishUnderWorkNames(GetParam());
    fs::create_directory(root_ / "net");
  }
  void TearDown() override {
    dos::testing::PublishUnderWorkNames(false);
    DosTest::TearDown();
  }

  // The entries of net/, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "net")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

INSTANTIATE_TEST_SUITE_P(BothWays, PublishTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& way) { return way.param ? "WorkName" : "Unnamed"; });

TEST_P(PublishTest, WritesTheWholeFileUnderItsNameAndNothingElse) {
  const mode_t old_mask = dos::host::SetUmask(0277);
  const auto bytes = ToBytes(std::string(70000, 'x') + "end");
  const DosError published = dos::TryPublishNewFile("NET\\12.MSG", bytes);
  dos::host::SetUmask(old_mask);
  ASSERT_EQ(published, DosError::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"12.msg"});
  EXPECT_EQ(Bytes("net/12.msg"), std::string(70000, 'x') + "end");
  // Writable by its owner whatever the umask, as a created file is.
  EXPECT_NE(fs::status(root_ / "net/12.msg").permissions() & fs::perms::owner_write, fs::perms::none);
  // The layer sees the new name at once.
  EXPECT_EQ(dos::TryPublishNewFile("net\\12.MSG", ToBytes("again")), DosError::FileExists);

  ASSERT_EQ(dos::TryPublishNewFile("NET\\EMPTY.MSG", {}), DosError::None);
  EXPECT_EQ(Bytes("net/empty.msg"), "");
}

TEST_P(PublishTest, NeverReplacesAnExistingName) {
  Put("net/12.MSG", "inbound");
  fs::create_symlink(root_ / "outside", root_ / "net/13.msg");
  for (const char* name : {"NET\\12.MSG", "NET\\12.msg", "NET\\13.MSG"}) {
    EXPECT_EQ(dos::TryPublishNewFile(name, ToBytes("outbound")), DosError::FileExists) << name;
  }
  EXPECT_EQ(Bytes("net/12.MSG"), "inbound");
  EXPECT_FALSE(HostHas("outside"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"12.MSG", "13.msg"}));
  try {
    dos::PublishNewFile("NET\\12.MSG", ToBytes("outbound"));
    FAIL() << "published over an existing file";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(dos::RuntimeErrorLine(error), "Runtime error 080: file exists, creating NET\\12.MSG");
  }
  EXPECT_EQ(dos::TryPublishNewFile("MISSING\\1.MSG", ToBytes("x")), DosError::PathNotFound);
}

// The k-th host operation fails, for every k: the file is either there whole
// or not at all, and no work file is left.
TEST_P(PublishTest, AFailureAtAnyStepLeavesTheFileWholeOrAbsent) {
  const std::string text = "a message of some length\r";
  dos::testing::FailOperation(0, DosError::None);
  ASSERT_EQ(dos::TryPublishNewFile("NET\\1.MSG", ToBytes(text)), DosError::None);
  const std::uint64_t operations = dos::testing::OperationCount();
  EXPECT_GE(operations, 4u);
  for (std::uint64_t k = 1; k <= operations; ++k) {
    fs::remove_all(root_ / "net");
    fs::create_directory(root_ / "net");
    dos::detail::ForgetListings();
    dos::testing::FailOperation(k, DosError::DiskWriteError);
    const DosError published = dos::TryPublishNewFile("NET\\7.MSG", ToBytes(text));
    dos::testing::ResetFaults();
    if (published == DosError::None) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"7.msg"}) << "k=" << k;
      EXPECT_EQ(Bytes("net/7.msg"), text) << "k=" << k;
    } else {
      EXPECT_EQ(Entries(), std::vector<std::string>{}) << "k=" << k;
    }
  }
}

TEST_P(PublishTest, RemovesWorkFilesLeftByAStop) {
  Put("net/5.MS$", "half");
  Put("net/6.ms$", "");
  Put("net/7.MSG", "whole");
  Put("net/NOTES.TXT", "other");
  ::chmod((root_ / "net/6.ms$").c_str(), 0444);
  EXPECT_EQ(dos::RemoveUnpublished("NET\\*.MSG"), 2);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"7.MSG", "NOTES.TXT"}));
  // A work file of the very name being published is no obstacle.
  Put("net/8.MS$", "half");
  ASSERT_EQ(dos::TryPublishNewFile("NET\\8.MSG", ToBytes("whole")), DosError::None);
  EXPECT_EQ(Bytes("net/8.msg"), "whole");
  if (GetParam()) {
    EXPECT_FALSE(HostHas("net/8.MS$"));
  }
}

// Many files into one directory held open: the same promises as one file
// by its full name, with names that appear meanwhile (in any letter case,
// behind the layer's back) still never replaced.
TEST_P(PublishTest, ADirectoryHeldOpenPublishesWholeAndSeesNewNames) {
  dos::PublishDirectory out;
  out.Open("NET");
  ASSERT_EQ(out.TryPublish("1.MSG", ToBytes("first")), DosError::None);
  Put("net/2.MSG", "dropped by the mailer");
  Put("net/3.msg", "dropped by the mailer");
  for (const char* leaf : {"1.msg", "2.MSG", "2.msg", "3.MSG"}) {
    EXPECT_EQ(out.TryPublish(leaf, ToBytes("outbound")), DosError::FileExists) << leaf;
  }
  ASSERT_EQ(out.TryPublish("4.MSG", ToBytes(std::string(5000, 'y'))), DosError::None);
  out.Close();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1.msg", "2.MSG", "3.msg", "4.msg"}));
  EXPECT_EQ(Bytes("net/1.msg"), "first");
  EXPECT_EQ(Bytes("net/2.MSG"), "dropped by the mailer");
  EXPECT_EQ(Bytes("net/4.msg"), std::string(5000, 'y'));
  // The layer's own listing knows the new names.
  EXPECT_EQ(dos::TryPublishNewFile("NET\\4.MSG", ToBytes("again")), DosError::FileExists);

  dos::PublishDirectory missing;
  missing.Open("MISSING");
  EXPECT_EQ(missing.TryPublish("1.MSG", ToBytes("x")), DosError::PathNotFound);
}

TEST_P(PublishTest, ADirectoryHeldOpenLeavesTheFileWholeOrAbsentAtAnyFailure) {
  const std::string text = "a message of some length\r";
  for (std::uint64_t k = 1;; ++k) {
    fs::remove_all(root_ / "net");
    fs::create_directory(root_ / "net");
    dos::detail::ForgetListings();
    dos::testing::FailOperation(k, DosError::DiskWriteError);
    DosError published = DosError::None;
    {
      dos::PublishDirectory out;
      out.Open("NET");
      published = out.TryPublish("7.MSG", ToBytes(text));
    }
    const bool failed_any = dos::testing::OperationCount() >= k;
    dos::testing::ResetFaults();
    if (published == DosError::None) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"7.msg"}) << "k=" << k;
      EXPECT_EQ(Bytes("net/7.msg"), text) << "k=" << k;
    } else {
      EXPECT_EQ(Entries(), std::vector<std::string>{}) << "k=" << k;
    }
    if (!failed_any) break;
  }
}

// The directory is the one that was looked up when it was opened, even when
// it is renamed while the files are written.
TEST_P(PublishTest, ADirectoryHeldOpenKeepsReceivingWhenRenamed) {
  if (GetParam()) GTEST_SKIP() << "without a handle each file goes by its full name";
  dos::PublishDirectory out;
  out.Open("NET\\");
  fs::rename(root_ / "net", root_ / "old");
  fs::create_directory(root_ / "net");
  ASSERT_EQ(out.TryPublish("1.MSG", ToBytes("one")), DosError::None);
  EXPECT_EQ(Bytes("old/1.msg"), "one");
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST(WorkNameOf, ReplacesTheLastCharacterOfTheExtension) {
  const struct {
    const char* name;
    const char* work;
  } cases[] = {
      {"12.MSG", "12.MS$"},         {"C:\\NET\\*.MSG", "C:\\NET\\*.MS$"}, {"NET.D\\README", "NET.D\\README.$$$"},
      {"A.B", "A.$"},               {"X.MS$", "X.$$$"},                   {"TRAIL.", "TRAIL.$$$"},
  };
  for (const auto& [name, work] : cases) EXPECT_EQ(dos::WorkNameOf(name), work) << name;
}

}  // namespace
}  // namespace dos_test
