// Entries that would redirect a write in place: each kind refused where it
// must be, named by its kind, and never written through.
#include "dos/in_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "dos/file.h"
#include "dos_fixture.h"

namespace {

using dos::Links;
using dos::Refusal;
using dos_test::DosTest;
namespace fs = std::filesystem;

class InPlaceTest : public DosTest {
 protected:
  void TearDown() override {
    dos::testing::ForgetAllowedDirectories();
    DosTest::TearDown();
  }
};

TEST_F(InPlaceTest, EachKindOfEntryIsRefusedWhereItMustBe) {
  Put("bbs/msgs/plain.idx", "plain");
  Put("bbs/msgs/other.idx", "other");
  Put("outside/secret", "secret");
  fs::create_symlink(root_ / "outside/secret", root_ / "bbs/msgs/out.idx");
  fs::create_symlink(root_ / "outside/missing", root_ / "bbs/msgs/dangling.idx");
  fs::create_symlink("other.idx", root_ / "bbs/msgs/in.idx");
  fs::create_symlink("not-yet.idx", root_ / "bbs/msgs/dangling-in.idx");
  fs::create_hard_link(root_ / "outside/secret", root_ / "bbs/msgs/hard.idx");
  ASSERT_EQ(::mkfifo((root_ / "bbs/msgs/pipe.idx").c_str(), 0600), 0);
  struct Case {
    const char* name;
    Refusal refused, followed_free, followed_confined;
  };
  const Case cases[] = {
      {"PLAIN.IDX", Refusal::None, Refusal::None, Refusal::None},
      {"OUT.IDX", Refusal::SymbolicLink, Refusal::None, Refusal::LinkLeadsOut},
      {"DANGLING.IDX", Refusal::SymbolicLink, Refusal::None, Refusal::LinkLeadsOut},
      {"IN.IDX", Refusal::SymbolicLink, Refusal::None, Refusal::None},
      {"DANGLING-IN.IDX", Refusal::SymbolicLink, Refusal::None, Refusal::None},
      {"HARD.IDX", Refusal::HardLink, Refusal::None, Refusal::HardLink},
      {"PIPE.IDX", Refusal::NotPlainFile, Refusal::None, Refusal::None},
      {"MISSING.IDX", Refusal::None, Refusal::None, Refusal::None},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("BBS\\MSGS\\") + c.name;
    EXPECT_EQ(dos::InPlaceRefusal(name, Links::Refuse), c.refused) << c.name;
    EXPECT_EQ(dos::InPlaceRefusal(name, Links::Follow), c.followed_free) << c.name;
  }
  dos::AllowLinksInto("BBS");
  for (const Case& c : cases) {
    const std::string name = std::string("BBS\\MSGS\\") + c.name;
    EXPECT_EQ(dos::InPlaceRefusal(name, Links::Follow), c.followed_confined) << c.name;
  }
}

// Refused, an open for writing and a create both fail with error 5, and the
// file outside keeps its bytes; one outside the tree is never made.
TEST_F(InPlaceTest, ARefusedEntryIsNeverWrittenThrough) {
  Put("bbs/msgs/plain.idx", "plain");
  Put("outside/secret", "secret");
  fs::create_symlink(root_ / "outside/secret", root_ / "bbs/msgs/out.idx");
  fs::create_symlink(root_ / "outside/made", root_ / "bbs/msgs/dangling.idx");
  fs::create_hard_link(root_ / "outside/secret", root_ / "bbs/msgs/hard.idx");
  dos::AllowLinksInto("BBS");
  for (const char* name : {"OUT.IDX", "DANGLING.IDX", "HARD.IDX"}) {
    const std::string dos_name = std::string("BBS\\MSGS\\") + name;
    dos::RecordFile file;
    EXPECT_EQ(file.TryOpen(dos_name, 1), dos::DosError::AccessDenied) << name;
    EXPECT_EQ(file.TryCreate(dos_name, 1), dos::DosError::AccessDenied) << name;
    EXPECT_EQ(file.TryOpen(dos_name, 1, dos::Access::Read), name == std::string("DANGLING.IDX")
                                                                 ? dos::DosError::FileNotFound
                                                                 : dos::DosError::None)
        << "reading is no write: " << name;
  }
  EXPECT_EQ(Bytes("outside/secret"), "secret");
  EXPECT_FALSE(HostHas("outside/made"));
  EXPECT_EQ(dos::RefusalText(Refusal::HardLink), "a hard link (a file with more than one name)");
}

// A directory that others fill refuses links at every entry, whatever the
// open asks; the directory itself may be a link.
TEST_F(InPlaceTest, ADirectoryThatOthersFillRefusesLinksForEveryCaller) {
  Put("mail/real/1.msg", "one");
  Put("outside/secret", "secret");
  fs::create_directories(root_ / "bbs");
  fs::create_directory_symlink(root_ / "mail/real", root_ / "bbs/net");
  fs::create_symlink(root_ / "outside/secret", root_ / "mail/real/2.msg");
  dos::RefuseLinksIn("BBS\\NET\\");
  dos::RecordFile file;
  EXPECT_EQ(file.TryOpen("BBS\\NET\\1.MSG", 1, dos::Access::Read), dos::DosError::None);
  file.Close();
  EXPECT_EQ(file.TryOpen("BBS\\NET\\2.MSG", 1, dos::Access::Read), dos::DosError::AccessDenied);
  EXPECT_EQ(file.TryCreate("BBS\\NET\\2.MSG", 1), dos::DosError::AccessDenied);
  EXPECT_EQ(dos::InPlaceRefusal("BBS\\NET\\2.MSG", Links::Follow), Refusal::SymbolicLink);
  EXPECT_EQ(Bytes("outside/secret"), "secret");
}

}  // namespace
