// DOS names on the host: drives, separators, "." and "..", letter case and
// the listing cache.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

class NameTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    Put("c/BBS/msgs/GENERAL.IDX", "x");
    Put("c/BBS/12.msg", "y");
    fs::create_directories(root_ / "d");
    std::string drives = "C=" + Root() + "/c;D=" + Root() + "/d/";
    ::setenv("QUI_DRIVES", drives.c_str(), 1);
    fs::current_path(root_ / "c/BBS");
  }
};

TEST_F(NameTest, DosNamesTranslateToHostPaths) {
  const struct {
    const char* dos_name;
    const char* host_path;  // below the test root
  } cases[] = {
      {"C:\\BBS\\MSGS\\GENERAL.IDX", "/c/BBS/msgs/GENERAL.IDX"},
      {"c:/bbs/msgs/general.idx", "/c/BBS/msgs/GENERAL.IDX"},
      {"\\BBS\\MSGS\\general.idx", "/c/BBS/msgs/GENERAL.IDX"},
      {"MSGS\\GENERAL.IDX", "/c/BBS/msgs/GENERAL.IDX"},
      {"..\\bbs\\.\\MSGS\\\\GENERAL.IDX", "/c/BBS/msgs/GENERAL.IDX"},
      {"C:\\..\\..\\BBS\\MSGS\\GENERAL.IDX", "/c/BBS/msgs/GENERAL.IDX"},
      {"C:MSGS\\GENERAL.IDX", "/c/BBS/msgs/GENERAL.IDX"},
      {"12.MSG", "/c/BBS/12.msg"},
      {"C:\\", "/c"},
      {"D:NEW.DAT", "/d/new.dat"},
      {"d:\\Net\\New.Dat", "/d/net/new.dat"},
      {"MSGS\\NEW.DAT", "/c/BBS/msgs/new.dat"},
      {"NewDir\\Sub\\X.DAT", "/c/BBS/newdir/sub/x.dat"},
  };
  for (const auto& [dos_name, host_path] : cases) {
    EXPECT_EQ(dos::HostPath(dos_name), Root() + host_path) << dos_name;
  }
}

TEST_F(NameTest, UnmappedDriveIsPathNotFound) {
  try {
    (void)dos::HostPath("E:\\BBS\\BOARDS.DAT");
    FAIL() << "no error for an unmapped drive";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 3);
  }
  dos::RecordFile file;
  EXPECT_EQ(file.TryOpen("E:\\BOARDS.DAT", 1), dos::DosError::PathNotFound);
  EXPECT_EQ(file.TryCreate("e:BOARDS.DAT", 1), dos::DosError::PathNotFound);
  EXPECT_FALSE(dos::Exists("E:\\"));
}

TEST_F(NameTest, NewNamesAreUpperCaseWithNewCaseUpper) {
  ::setenv("QUI_NEWCASE", "upper", 1);
  EXPECT_EQ(dos::HostPath("msgs\\new.dat"), Root() + "/c/BBS/msgs/NEW.DAT");
  EXPECT_EQ(dos::HostPath("msgs\\general.idx"), Root() + "/c/BBS/msgs/GENERAL.IDX");
  dos::RecordFile file;
  file.Create("Sub.Dat", 1);
  file.Close();
  EXPECT_TRUE(HostHas("c/BBS/SUB.DAT"));
}

TEST_F(NameTest, EntriesDifferingOnlyInCaseAreChosenByFixedRule) {
  Put("c/BBS/1.MSG", "upper");
  Put("c/BBS/1.msg", "lower");
  dos::detail::ForgetListings();
  const struct {
    const char* dos_name;
    const char* host_name;
  } cases[] = {{"1.MSG", "1.MSG"}, {"1.msg", "1.msg"}, {"1.Msg", "1.MSG"}, {"1.mSG", "1.MSG"}};
  for (const auto& [dos_name, host_name] : cases) {
    EXPECT_EQ(dos::HostPath(dos_name), Root() + "/c/BBS/" + host_name) << dos_name;
  }
}

TEST_F(NameTest, CurrentDirectoryAndExpandPathInsideADrive) {
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\BBS");
  EXPECT_EQ(dos::ExpandPath("*.MSG"), "C:\\BBS\\*.MSG");
  EXPECT_EQ(dos::ExpandPath("..\\NET\\*.MSG"), "C:\\NET\\*.MSG");
  EXPECT_EQ(dos::ExpandPath("msgs/"), "C:\\BBS\\msgs\\");
  EXPECT_EQ(dos::ExpandPath("D:X.DAT"), "D:\\X.DAT");
  EXPECT_EQ(dos::ExpandPath("e:\\Net\\..\\*.MSG"), "E:\\*.MSG");  // unmapped, shown in full
  fs::current_path(root_ / "c");
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\");
}

TEST_F(NameTest, CurrentDirectoryOutsideDrivesIsTheHostPathWithBackslashes) {
  ::unsetenv("QUI_DRIVES");
  std::string expected = root_.string() + "/c/BBS";
  for (char& c : expected) c = c == '/' ? '\\' : c;
  std::string current = dos::CurrentDirectory();
  EXPECT_EQ(current, expected);
  EXPECT_EQ(dos::HostPath(current), Root() + "/c/BBS");
  EXPECT_EQ(dos::HostPath(current + "\\MSGS\\general.idx"), Root() + "/c/BBS/msgs/GENERAL.IDX");
  EXPECT_EQ(dos::ExpandPath("MSGS\\*.IDX"), expected + "\\MSGS\\*.IDX");
}

TEST_F(NameTest, OwnCreatesDeletesAndRenamesKeepTheCacheTrue) {
  ASSERT_TRUE(dos::Exists("MSGS\\GENERAL.IDX"));  // the listing is cached now
  dos::RecordFile file;
  file.Create("MSGS\\NEW.DAT", 1);
  file.Close();
  EXPECT_TRUE(dos::Exists("msgs\\New.Dat"));
  dos::Rename("MSGS\\NEW.DAT", "MSGS\\OTHER.DAT");
  EXPECT_FALSE(dos::Exists("MSGS\\NEW.DAT"));
  EXPECT_TRUE(dos::Exists("MSGS\\OTHER.DAT"));
  dos::Delete("msgs\\other.dat");
  EXPECT_FALSE(dos::Exists("MSGS\\OTHER.DAT"));
  EXPECT_FALSE(HostHas("c/BBS/msgs/other.dat"));
}

TEST_F(NameTest, ChangesBehindTheLayerAreSeenOnceTheDirectoryTimeMoves) {
  ASSERT_FALSE(dos::Exists("MSGS\\LATE.TXT"));
  Put("c/BBS/msgs/Late.Txt", "late");
  fs::remove(root_ / "c/BBS/msgs/GENERAL.IDX");
  Put("c/BBS/msgs/general.IDX", "renamed");
  // Make sure the time differs even on a file system with coarse stamps.
  fs::last_write_time(root_ / "c/BBS/msgs", fs::last_write_time(root_ / "c/BBS/msgs") + std::chrono::seconds(5));
  EXPECT_EQ(dos::HostPath("msgs\\LATE.TXT"), Root() + "/c/BBS/msgs/Late.Txt");
  EXPECT_EQ(dos::HostPath("msgs\\GENERAL.IDX"), Root() + "/c/BBS/msgs/general.IDX");
  dos::TextFile text;
  ASSERT_EQ(text.TryOpenRead("MSGS\\late.txt"), dos::DosError::None);
  EXPECT_EQ(text.ReadLine(), "late");
}

TEST_F(NameTest, NewcomersWithinOneTimestampTickAreFoundInCommonSpellings) {
  // A stamp ahead of the clock: the listing is read within its tick.
  auto stamp = fs::file_time_type::clock::now() + std::chrono::seconds(30);
  fs::last_write_time(root_ / "c/BBS/msgs", stamp);
  ASSERT_FALSE(dos::Exists("MSGS\\13.MSG"));  // listed now
  Put("c/BBS/msgs/13.msg", "lower");
  Put("c/BBS/msgs/14.MSG", "upper");
  fs::last_write_time(root_ / "c/BBS/msgs", stamp);  // as if in the same tick
  EXPECT_EQ(dos::HostPath("MSGS\\13.MSG"), Root() + "/c/BBS/msgs/13.msg");
  EXPECT_EQ(dos::HostPath("MSGS\\14.msg"), Root() + "/c/BBS/msgs/14.MSG");
}

TEST_F(NameTest, AListingReadWithinItsTickIsReadAgainOnceTheTickIsOver) {
  auto stamp = fs::file_time_type::clock::now() + std::chrono::milliseconds(500);
  fs::last_write_time(root_ / "c/BBS/msgs", stamp);
  ASSERT_FALSE(dos::Exists("MSGS\\LATE.TXT"));  // listed within the stamp's tick
  Put("c/BBS/msgs/LaTe.TxT", "mixed");
  fs::last_write_time(root_ / "c/BBS/msgs", stamp);  // as if in the same tick
  EXPECT_FALSE(dos::Exists("MSGS\\LATE.TXT"));  // no common spelling: not probed
  // Once the clock has passed the stamp's tick the listing is read again:
  // polled, so that a slow or busy machine only takes longer.
  const std::string found = Root() + "/c/BBS/msgs/LaTe.TxT";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (dos::HostPath("MSGS\\LATE.TXT") != found && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(dos::HostPath("MSGS\\LATE.TXT"), found);
  EXPECT_GE(fs::file_time_type::clock::now(), stamp);  // not read again within the tick
}

TEST_F(NameTest, ACompleteListingKeepsOurOwnChangesAndSeesOthers) {
  Put("c/BBS/msgs/Old.Dat", "old");
  fs::last_write_time(root_ / "c/BBS/msgs", fs::file_time_type::clock::now() - std::chrono::seconds(30));
  ASSERT_TRUE(dos::Exists("MSGS\\OLD.DAT"));  // listed long after its last change
  dos::Delete("MSGS\\OLD.DAT");
  dos::RecordFile file;
  file.Create("MSGS\\OLD.DAT", 1);  // a new file in the case for new names
  file.Close();
  file.Create("MSGS\\New.Dat", 1);
  file.Close();
  file.Create("MSGS\\NEW.DAT", 1);  // the same file again
  file.Close();
  EXPECT_FALSE(HostHas("c/BBS/msgs/Old.Dat"));
  EXPECT_TRUE(HostHas("c/BBS/msgs/old.dat"));
  EXPECT_TRUE(HostHas("c/BBS/msgs/new.dat"));
  Put("c/BBS/msgs/3.MSG", "theirs");
  // Make sure the time differs even on a file system with coarse stamps.
  fs::last_write_time(root_ / "c/BBS/msgs", fs::last_write_time(root_ / "c/BBS/msgs") + std::chrono::seconds(5));
  EXPECT_EQ(dos::HostPath("MSGS\\3.msg"), Root() + "/c/BBS/msgs/3.MSG");
}

// What an access-denied description adds for a file (or directory) that
// the test itself made: its owner, who runs the test, and its mode.
std::string OwnedByTheRunner(const fs::path& path, const std::string& what, const std::string& it) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  const passwd* me = ::getpwuid(::geteuid());
  return what + " is owned by " + (me != nullptr ? me->pw_name : "uid " + std::to_string(::geteuid())) +
         " (who runs this) with mode " + mode + ": chmod " + it;
}

TEST_F(NameTest, AFailureIsDescribedWithTheFullDosNameTheHostPathAndTheReason) {
  EXPECT_EQ(dos::DescribeFailure("C:\\BSS\\QUILLATE.DAT", dos::DosError::PathNotFound),
            "C:\\BSS\\QUILLATE.DAT (" + Root() + "/c/bss/quillate.dat): no such file or directory");
  EXPECT_EQ(dos::DescribeFailure("msgs\\general.idx", dos::DosError::AccessDenied),
            "C:\\BBS\\msgs\\general.idx (" + Root() + "/c/BBS/msgs/GENERAL.IDX): access denied");
  // Read-only, its mode is why: the owner and the mode are named.
  fs::permissions(root_ / "c/BBS/msgs/GENERAL.IDX", fs::perms::owner_write | fs::perms::group_write |
                  fs::perms::others_write, fs::perm_options::remove);
  EXPECT_EQ(dos::DescribeFailure("msgs\\general.idx", dos::DosError::AccessDenied),
            "C:\\BBS\\msgs\\general.idx (" + Root() + "/c/BBS/msgs/GENERAL.IDX): access denied; " +
                OwnedByTheRunner(root_ / "c/BBS/msgs/GENERAL.IDX", "the file", "it"));
  // A create refused: the file is not there, but that is not why.
  EXPECT_EQ(dos::DescribeFailure("TMPMODEM.DAT", dos::DosError::AccessDenied),
            "C:\\BBS\\TMPMODEM.DAT (" + Root() + "/c/BBS/tmpmodem.dat): access denied");
  EXPECT_EQ(dos::DescribeFailure("Q:\\QUILLATE.DAT", dos::DosError::PathNotFound),
            "Q:\\QUILLATE.DAT: drive Q: is not mapped in QUI_DRIVES");
}

}  // namespace
}  // namespace dos_test
