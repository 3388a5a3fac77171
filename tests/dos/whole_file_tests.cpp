// Writing a file whole: whatever stands under the work name is never
// written through, the file keeps its mode and attributes, and a failure at
// any step leaves the old file or the new one, and no work file.
#include "dos/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/fault.h"
#include "dos/filesystem.h"
#include "dos_fixture.h"

namespace {

using dos::DosError;
using dos_test::DosTest;
using dos_test::ToBytes;
namespace fs = std::filesystem;

class WholeFileTest : public DosTest {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "sys")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  mode_t Mode(const fs::path& relative) const {
    struct stat info {};
    ::lstat((root_ / relative).c_str(), &info);
    return info.st_mode & 07777;
  }
};

// An entry planted under the work name: a link to a file outside the tree,
// a dangling link, a hard link to a file outside, a work file left by a
// stop. The outside file keeps its bytes and the target gets the new ones.
TEST_F(WholeFileTest, NoEntryUnderTheWorkNameIsWrittenThrough) {
  enum class Planted { LinkOut, DanglingLink, HardLinkOut, StaleFile };
  for (const Planted planted : {Planted::LinkOut, Planted::DanglingLink, Planted::HardLinkOut, Planted::StaleFile}) {
    SCOPED_TRACE(static_cast<int>(planted));
    fs::remove_all(root_ / "sys");
    fs::remove_all(root_ / "outside");
    Put("sys/boards.dat", "old list");
    Put("outside/secret", "secret");
    const fs::path work = root_ / "sys" / "boards.da$";
    switch (planted) {
      case Planted::LinkOut: fs::create_symlink(root_ / "outside/secret", work); break;
      case Planted::DanglingLink: fs::create_symlink(root_ / "outside/made-by-root", work); break;
      case Planted::HardLinkOut: fs::create_hard_link(root_ / "outside/secret", work); break;
      case Planted::StaleFile: Put("sys/boards.da$", "half a list"); break;
    }
    dos::detail::ForgetListings();
    dos::WriteWhole("SYS\\BOARDS.DAT", ToBytes("new list"));
    EXPECT_EQ(Bytes("sys/boards.dat"), "new list");
    EXPECT_FALSE(fs::is_symlink(root_ / "sys/boards.dat"));
    EXPECT_EQ(Bytes("outside/secret"), "secret");
    EXPECT_FALSE(HostHas("outside/made-by-root"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"boards.dat"});
  }
}

TEST_F(WholeFileTest, TheReplacedFileKeepsItsModeAndAttributes) {
  Put("sys/boards.dat", "old");
  fs::permissions(root_ / "sys/boards.dat", static_cast<fs::perms>(0640));
  ASSERT_EQ(dos::TrySetAttributes("SYS\\BOARDS.DAT", dos::attr::Hidden | dos::attr::Archive), DosError::None);
  dos::WriteWhole("SYS\\BOARDS.DAT", ToBytes("new"));
  EXPECT_EQ(Bytes("sys/boards.dat"), "new");
  EXPECT_EQ(Mode("sys/boards.dat"), 0640u);
  EXPECT_EQ(dos::GetAttributes("SYS\\BOARDS.DAT"), dos::attr::Hidden | dos::attr::Archive);
  // A new file gets the mode a created file gets, with the owner's write bit.
  dos::WriteWhole("SYS\\NEW.DAT", ToBytes("new"));
  EXPECT_NE(Mode("sys/new.dat") & S_IWUSR, 0u);
}

TEST_F(WholeFileTest, AReadOnlyTargetIsRefusedAndTheWorkFileGoes) {
  Put("sys/boards.dat", "old");
  ASSERT_EQ(dos::TrySetAttributes("SYS\\BOARDS.DAT", dos::attr::ReadOnly), DosError::None);
  try {
    dos::WriteWhole("SYS\\BOARDS.DAT", ToBytes("new"));
    ADD_FAILURE() << "no error";
  } catch (const dos::RuntimeError& e) {
    EXPECT_EQ(e.Error(), DosError::AccessDenied);
    EXPECT_EQ(e.DosName(), "SYS\\BOARDS.DAT");
  }
  EXPECT_EQ(Bytes("sys/boards.dat"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"boards.dat"});
}

// Every host call of the write failed in turn, over an old file and onto a
// missing one: the old bytes or the new, whole, and never a work file.
TEST_F(WholeFileTest, AFailureAtAnyStepLeavesTheOldFileOrTheNewOne) {
  const std::string text(70000, 'n');
  for (const bool old_file : {true, false}) {
    SCOPED_TRACE(old_file ? "over an old file" : "a new file");
    const auto setup = [&] {
      fs::remove_all(root_ / "sys");
      if (old_file) {
        Put("sys/boards.dat", "old");
        ASSERT_EQ(dos::TrySetAttributes("SYS\\BOARDS.DAT", dos::attr::Archive), DosError::None);
      } else {
        fs::create_directories(root_ / "sys");
      }
      Put("sys/boards.da$", "stale");
      dos::detail::ForgetListings();
    };
    setup();
    dos::testing::FailOperation(0, DosError::None);
    dos::WriteWhole("SYS\\BOARDS.DAT", ToBytes(text));
    const std::uint64_t operations = dos::testing::OperationCount();
    EXPECT_GE(operations, 5u);
    for (std::uint64_t k = 1; k <= operations; ++k) {
      setup();
      dos::testing::FailOperation(k, DosError::DiskWriteError);
      bool written = true;
      try {
        dos::WriteWhole("SYS\\BOARDS.DAT", ToBytes(text));
      } catch (const dos::RuntimeError& e) {
        written = false;
        EXPECT_EQ(e.DosName(), "SYS\\BOARDS.DAT") << "k=" << k;
      }
      dos::testing::ResetFaults();
      // A stale work file that could not be removed stays as it was.
      if (HostHas("sys/boards.da$")) {
        EXPECT_EQ(Bytes("sys/boards.da$"), "stale") << "k=" << k;
      }
      fs::remove(root_ / "sys/boards.da$");
      if (written) {
        EXPECT_EQ(Bytes("sys/boards.dat"), text) << "k=" << k;
      } else if (HostHas("sys/boards.dat")) {
        // The old file, or the new one whose directory was not synced.
        const std::string bytes = Bytes("sys/boards.dat");
        EXPECT_TRUE(bytes == text || bytes == "old") << "k=" << k;
      } else {
        EXPECT_FALSE(old_file) << "k=" << k;
      }
      EXPECT_LE(Entries().size(), 1u) << "k=" << k;
    }
  }
}

// A stop signal ends the program with the work files not yet in place: the
// handler removes every one of them, and no other file.
TEST_F(WholeFileTest, AStopRemovesTheWorkFilesStillOpen) {
  Put("sys/a.idx", "index");
  dos::WholeFile index, text, placed;
  index.Create("SYS\\A.ID$", 1);
  text.Create("SYS\\A.MT$", 1);
  placed.Create("SYS\\B.DA$", 1);
  placed.Install("SYS\\B.DAT");
  dos::RemoveWorkFilesOnSignal();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.idx", "b.dat"}));
}

}  // namespace
