// Wildcard search, delete, rename, replace and attributes.
#include <gtest/gtest.h>

#include <algorithm>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/wildcard.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;
namespace attr = dos::attr;

class DirectoryTest : public DosTest {
 protected:
  // True when the test directory keeps user extended attributes.
  bool HasXattrs() {
    Put("probe", "");
    int code = dos::host::SetXattr((root_ / "probe").string(), "user.DOSATTRIB", "0x0");
    fs::remove(root_ / "probe");
    return code == 0;
  }
  std::string RawAttrib(const char* relative) {
    std::string value;
    if (dos::host::GetXattr((root_ / relative).string(), "user.DOSATTRIB", value) != 0) return "<none>";
    return value;
  }
};

TEST(WildcardTest, DosPatternsMatchPartByPart) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.MSG", "12.msg", true},       {"*.MSG", "NOTES.MSG", true},   {"*.MSG", "12.msgx", false},
      {"*.MSG", "12.MSG.BAK", false},  {"*.MSG", "MSG", false},        {"*.*", "README", true},
      {"*.*", "a.b.c", true},          {"*", "x.y", true},             {"??.MSG", "1.MSG", true},
      {"??.MSG", "123.MSG", false},    {"?.MSG", "12.MSG", false},     {"1?3.M?G", "1X3.mZg", true},
      {"HI-WATER.MRK", "hi-water.mrk", true}, {"HI-WATER", "HI-WATER.MRK", false},
      {"*.", "README", true},          {"*.", "READ.ME", false},       {"A*Z.TXT", "ABCZ.TXT", true},
      {"A*Z.TXT", "ABCY.TXT", false},  {"LONGNAME*.TEXT", "longname-file.text", true},
  };
  for (const auto& [pattern, name, match] : cases) {
    EXPECT_EQ(dos::detail::MatchesPattern(pattern, name), match) << pattern << " ~ " << name;
  }
}

TEST_F(DirectoryTest, FindAllListsMatchesInHostOrderWithSizesAndAttributes) {
  Put("NET/1.MSG", "a");
  Put("NET/4.msg", "bbbb");
  Put("NET/notes.Msg", "cc");
  Put("NET/12.msgx", "x");
  Put("NET/HI-WATER.MRK", "m");
  fs::create_directories(root_ / "NET/SUB.MSG");
  fs::permissions(root_ / "NET/4.msg", fs::perms::owner_read);
  std::vector<std::string> host_order;
  for (const auto& entry : fs::directory_iterator(root_ / "NET")) {
    std::string name = entry.path().filename().string();
    if (dos::detail::MatchesPattern("*.MSG", name) && !entry.is_directory()) host_order.push_back(name);
  }
  std::vector<dos::DirEntry> found = dos::FindAll("net\\*.MSG");
  std::vector<std::string> names;
  for (const auto& entry : found) names.push_back(entry.name);
  EXPECT_EQ(names, host_order);
  ASSERT_EQ(found.size(), 3u);
  for (const auto& entry : found) {
    if (entry.name == "4.msg") {
      EXPECT_EQ(entry.size, 4);
      EXPECT_EQ(entry.attributes, attr::ReadOnly);
    }
  }
  std::vector<dos::DirEntry> with_dirs = dos::FindAll("NET/*.MSG", attr::AnyFile | attr::Directory);
  EXPECT_EQ(std::count_if(with_dirs.begin(), with_dirs.end(), [](const auto& e) { return e.IsDirectory(); }), 1);
  EXPECT_TRUE(dos::FindAll("NOWHERE\\*.MSG").empty());
  EXPECT_TRUE(dos::FindAll("NET\\*.PKT").empty());
}

TEST_F(DirectoryTest, FindAllShowsALinkWithItsTargetsSize) {
  Put("TARGET.DAT", "twelve bytes");
  fs::create_directories(root_ / "NET");
  fs::create_symlink(root_ / "TARGET.DAT", root_ / "NET/LINK.MSG");
  std::vector<dos::DirEntry> found = dos::FindAll("NET\\*.MSG");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "LINK.MSG");
  EXPECT_EQ(found[0].size, 12);
}

TEST_F(DirectoryTest, DeleteFollowsDosRules) {
  Put("GONE.MSG", "x");
  fs::create_directories(root_ / "ADIR");
  EXPECT_EQ(dos::TryDelete("gone.msg"), DosError::None);
  EXPECT_FALSE(HostHas("GONE.MSG"));
  EXPECT_EQ(dos::TryDelete("GONE.MSG"), DosError::FileNotFound);
  EXPECT_EQ(dos::TryDelete("NODIR\\GONE.MSG"), DosError::PathNotFound);
  EXPECT_EQ(dos::TryDelete("ADIR"), DosError::AccessDenied);
  Put("TARGET.DAT", "t");
  fs::permissions(root_ / "TARGET.DAT", fs::perms::owner_read);
  fs::create_symlink(root_ / "TARGET.DAT", root_ / "LINK.DAT");
  EXPECT_EQ(dos::TryDelete("LINK.DAT"), DosError::None);
  EXPECT_FALSE(HostHas("LINK.DAT"));
  EXPECT_EQ(Bytes("TARGET.DAT"), "t");
}

TEST_F(DirectoryTest, RenameRefusesAnExistingTarget) {
  Put("A.DAT", "a");
  Put("B.DAT", "b");
  EXPECT_EQ(dos::TryRename("A.DAT", "b.dat"), DosError::AccessDenied);
  EXPECT_EQ(dos::TryRename("NONE.DAT", "C.DAT"), DosError::FileNotFound);
  EXPECT_EQ(dos::TryRename("A.DAT", "NODIR\\C.DAT"), DosError::PathNotFound);
  EXPECT_EQ(dos::TryRename("a.dat", "C.DAT"), DosError::None);
  EXPECT_EQ(Bytes("c.dat"), "a");
  EXPECT_FALSE(HostHas("A.DAT"));
}

TEST_F(DirectoryTest, ReplacePutsTheWorkFileInPlaceOfTheTarget) {
  Put("BOARDS.DAT", "old");
  Put("BOARDS.$$$", "new");
  EXPECT_EQ(dos::TryReplace("boards.$$$", "boards.dat"), DosError::None);
  EXPECT_EQ(Bytes("BOARDS.DAT"), "new");
  EXPECT_FALSE(HostHas("BOARDS.$$$"));
  Put("WORK.TMP", "w");
  EXPECT_EQ(dos::TryReplace("WORK.TMP", "FRESH.DAT"), DosError::None);
  EXPECT_EQ(Bytes("fresh.dat"), "w");
  Put("WORK.TMP", "w");
  fs::permissions(root_ / "BOARDS.DAT", fs::perms::owner_read);
  EXPECT_EQ(dos::TryReplace("WORK.TMP", "BOARDS.DAT"), DosError::AccessDenied);
  EXPECT_EQ(Bytes("BOARDS.DAT"), "new");
  EXPECT_EQ(dos::TryReplace("NONE.TMP", "BOARDS.DAT"), DosError::FileNotFound);
}

TEST_F(DirectoryTest, MakeDirectoryCreatesOneLevelAsDosMkdirDoes) {
  EXPECT_FALSE(dos::Exists("NET"));  // the root's listing is now cached
  EXPECT_EQ(dos::TryMakeDirectory("NET\\ECHO\\"), DosError::PathNotFound);
  EXPECT_EQ(dos::TryMakeDirectory("net"), DosError::None);
  EXPECT_TRUE(dos::Exists("NET"));
  EXPECT_EQ(dos::TryMakeDirectory("NET\\ECHO\\"), DosError::None);
  EXPECT_TRUE(fs::is_directory(root_ / "net/echo"));
  EXPECT_EQ(dos::TryMakeDirectory("Net\\Echo"), DosError::AccessDenied);
  Put("FILE.DAT", "f");
  EXPECT_EQ(dos::TryMakeDirectory("file.dat"), DosError::AccessDenied);
  dos::RecordFile mark;
  EXPECT_EQ(mark.TryCreate("NET\\ECHO\\HI-WATER.MRK", 2), DosError::None);
  mark.Close();
  EXPECT_TRUE(HostHas("net/echo/hi-water.mrk"));
}

TEST_F(DirectoryTest, SymbolicLinksAreToldFromWhatTheyLeadTo) {
  Put("NET/HI-WATER.MRK", "\x01");
  fs::create_symlink(root_ / "NET/HI-WATER.MRK", root_ / "LINK.MRK");
  fs::create_directory_symlink(root_ / "NET", root_ / "LINKDIR");
  fs::create_symlink(root_ / "MISSING", root_ / "DANGLING.MRK");
  EXPECT_FALSE(dos::IsSymbolicLink("NET\\HI-WATER.MRK"));
  EXPECT_FALSE(dos::IsSymbolicLink("NET"));
  EXPECT_FALSE(dos::IsSymbolicLink("NONE.MRK"));
  EXPECT_TRUE(dos::IsSymbolicLink("link.mrk"));
  EXPECT_TRUE(dos::IsSymbolicLink("LINKDIR\\"));
  EXPECT_TRUE(dos::IsSymbolicLink("DANGLING.MRK"));
  EXPECT_FALSE(dos::IsSymbolicLink("LINKDIR\\HI-WATER.MRK"));
}

TEST_F(DirectoryTest, AcrossFileSystemsIsError17) {
  fs::path other = "/dev/shm";
  std::error_code ignored;
  if (!fs::is_directory(other) || fs::status(other).permissions() == fs::perms::none) GTEST_SKIP();
  fs::path work = other / ("dos_test_work_" + root_.filename().string());
  std::ofstream(work) << "w";
  struct stat a {}, b {};
  bool same_device = dos::host::Stat(work.string(), a) == 0 && dos::host::Stat(Root(), b) == 0 && a.st_dev == b.st_dev;
  if (!same_device) {
    EXPECT_EQ(dos::TryReplace(work.string(), "TARGET.DAT"), DosError::NotSameDevice);
    EXPECT_EQ(dos::TryRename(work.string(), "TARGET.DAT"), DosError::NotSameDevice);
    EXPECT_FALSE(HostHas("target.dat"));
  }
  fs::remove(work, ignored);
  if (same_device) GTEST_SKIP() << "one file system only";
}

TEST_F(DirectoryTest, ReadOnlyIsTheOwnerWriteBit) {
  Put("F.DAT", "x");
  dos::SetAttributes("f.dat", attr::ReadOnly);
  EXPECT_EQ(fs::status(root_ / "F.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(dos::GetAttributes("F.DAT").value_or(0) & attr::ReadOnly, attr::ReadOnly);
  dos::SetAttributes("F.DAT", 0);
  EXPECT_NE(fs::status(root_ / "F.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(dos::GetAttributes("F.DAT"), std::optional<std::uint8_t>(0));
  EXPECT_EQ(dos::GetAttributes("NONE.DAT"), std::nullopt);
  EXPECT_EQ(dos::TrySetAttributes("NONE.DAT", 0), DosError::FileNotFound);
  EXPECT_TRUE(dos::Exists("f.DAT"));
  EXPECT_EQ(dos::GetAttributes("."), std::optional<std::uint8_t>(attr::Directory));
}

TEST_F(DirectoryTest, HiddenSystemArchiveLiveInTheDosAttribXattr) {
  if (!HasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  Put("F.DAT", "x");
  dos::SetAttributes("F.DAT", attr::Hidden | attr::Archive);
  EXPECT_EQ(RawAttrib("F.DAT"), "0x22");
  EXPECT_EQ(dos::GetAttributes("F.DAT"), std::optional<std::uint8_t>(attr::Hidden | attr::Archive));
  EXPECT_TRUE(dos::FindAll("*.DAT", attr::ReadOnly | attr::Archive).empty());  // hidden needs asking for
  EXPECT_EQ(dos::FindAll("*.DAT", attr::AnyFile).size(), 1u);
  // Samba follows the text with a NUL and binary data.
  ASSERT_EQ(dos::host::SetXattr((root_ / "F.DAT").string(), "user.DOSATTRIB", std::string("0x4\0\1\2", 6)), 0);
  EXPECT_EQ(dos::GetAttributes("F.DAT"), std::optional<std::uint8_t>(attr::System));
  dos::SetAttributes("F.DAT", 0);
  EXPECT_EQ(dos::GetAttributes("F.DAT"), std::optional<std::uint8_t>(0));
}

TEST_F(DirectoryTest, AttributesOfALinkLeaveTheTargetAlone) {
  Put("TARGET.DAT", "t");
  fs::create_symlink(root_ / "TARGET.DAT", root_ / "LINK.DAT");
  EXPECT_EQ(dos::TrySetAttributes("LINK.DAT", attr::ReadOnly | attr::Hidden), DosError::None);
  EXPECT_NE(fs::status(root_ / "TARGET.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(RawAttrib("TARGET.DAT"), "<none>");
}

}  // namespace
}  // namespace dos_test
