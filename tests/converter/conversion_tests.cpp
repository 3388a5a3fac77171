// Every way out of a TLX2QUI run, with the files it leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing.h"
#include "converter/conversion.h"
#include "dos/error.h"
#include "dos/fault.h"
#include "msgblock/work_dir.h"

namespace {

using tools_test::Exists;
using tools_test::ReadFile;
using tools_test::WithDirectory;
using tools_test::WorkDir;
using tools_test::WriteFile;

constexpr const char* Telix = "PORT=1\r\nBAUD=2400\r\n";
constexpr const char* OldRecord = "old record";

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= console::Rows; ++row) {
    if (console::testing::RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The 568-byte record of Telix: speed 2400 in bytes 0 and 1, COM1.
bool IsNewRecord(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  return bytes.size() == 568 && bytes.substr(0, 3) == std::string("\x60\x09\x01", 3);
}

struct Case {
  const char* what;
  const char* telix_name;   // nullptr: no TELIX.CNF
  const char* existing;     // a target that exists before the run, or nullptr
  bool work_blocked;        // TMPMODEM.DAT cannot be created
  std::string keys;
  int exit_code;
  const char* installed;    // the file that gets the new record, or nullptr
  const char* shown;        // a text on the screen afterwards
  // The one line for standard error, "" for none; {dos} and {host} stand
  // for the directory's DOS and host forms.
  std::string error_line = "";
};

constexpr const char* InputEndedLine = "tlx2qui: standard input ended before the question was answered";

const Case Cases[] = {
    {"no TELIX.CNF", nullptr, nullptr, false, "", 1, nullptr, "Could not find file TELIX.CNF -- Exiting.",
     "tlx2qui: TELIX.CNF not opened: {dos}\\TELIX.CNF ({host}/telix.cnf): no such file or directory"},
    {"work file blocked", "TELIX.CNF", nullptr, true, "N", 1, nullptr, "Could not create file TMPMODEM.DAT -- Exiting.",
     "tlx2qui: TMPMODEM.DAT not created: {dos}\\TMPMODEM.DAT ({host}/TMPMODEM.DAT): access denied; a directory stands there"},
    {"single node", "TELIX.CNF", nullptr, false, "N", 0, "modem.dat", "Done!"},
    {"lower-case name and key", "telix.cnf", nullptr, false, "n", 0, "modem.dat", "Is your system Multi-Node? [Y/N]: N"},
    {"ignored keys not echoed", "Telix.Cnf", nullptr, false, "xq7\rN", 0, "modem.dat", "Is your system Multi-Node? [Y/N]: N "},
    {"node 3", "TELIX.CNF", nullptr, false, "Y3", 0, "modem3.dat", "Please Enter the Node Number [1..9]: 3"},
    {"node keys ignored", "TELIX.CNF", nullptr, false, "y0xa\x1b" "9", 0, "modem9.dat", "Number [1..9]: 9 "},
    {"scan code is no key", "TELIX.CNF", nullptr, false, std::string("Y\0" "1" "4", 4), 0, "modem4.dat", "[1..9]: 4"},
    {"overwrite accepted", "TELIX.CNF", "MODEM.DAT", false, "Ny", 0, "MODEM.DAT", "WARNING: MODEM.DAT ALREADY EXISTS!  Overwrite?  [Y/N]: Y"},
    {"overwrite declined", "TELIX.CNF", "MODEM.DAT", false, "NN", 0, nullptr, "Overwrite?  [Y/N]: N"},
    {"node file declined", "TELIX.CNF", "MODEM2.DAT", false, "Y2n", 0, nullptr, "WARNING: MODEM2.DAT ALREADY"},
    {"input ends at first question", "TELIX.CNF", nullptr, false, "", 1, nullptr, "Input ended before the question was answered", InputEndedLine},
    {"input ends at node question", "TELIX.CNF", nullptr, false, "Yx", 1, nullptr, "nothing changed.", InputEndedLine},
    {"input ends at overwrite question", "TELIX.CNF", "MODEM.DAT", false, "N", 1, nullptr, "nothing changed.", InputEndedLine},
};

TEST(Conversion, EveryWayOutLeavesItsFiles) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    if (c.telix_name) WriteFile(dir.Path() / c.telix_name, Telix);
    if (c.existing) WriteFile(dir.Path() / c.existing, OldRecord);
    if (c.work_blocked) std::filesystem::create_directory(dir.Path() / "TMPMODEM.DAT");
    console::testing::UseModelOnly(c.keys);

    EXPECT_EQ(converter::RunConversion(), c.exit_code);

    EXPECT_TRUE(ScreenShows(c.shown)) << c.shown;
    const std::vector<std::string> error_lines =
        c.error_line.empty() ? std::vector<std::string>{} : std::vector<std::string>{WithDirectory(c.error_line, dir.Path())};
    EXPECT_EQ(console::StandardErrorLines(), error_lines);
    const bool succeeded = c.installed != nullptr;
    if (c.telix_name) {
      EXPECT_EQ(Exists(dir.Path() / c.telix_name), !succeeded);
    }
    if (succeeded) {
      EXPECT_TRUE(IsNewRecord(dir.Path() / c.installed));
    } else if (c.existing) {
      EXPECT_EQ(ReadFile(dir.Path() / c.existing), OldRecord);
    }
    if (!c.work_blocked) {
      EXPECT_FALSE(Exists(dir.Path() / "tmpmodem.dat"));
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
    const std::size_t expected_entries = (c.telix_name && !succeeded) + (c.existing || succeeded) + c.work_blocked;
    EXPECT_EQ(entries, expected_entries);
  }
}

TEST(Conversion, ScreenHasTitleAndColours) {
  WorkDir dir;
  WriteFile(dir.Path() / "TELIX.CNF", Telix);
  WriteFile(dir.Path() / "MODEM.DAT", OldRecord);
  console::testing::UseModelOnly("NY");
  ASSERT_EQ(converter::RunConversion(), 0);
  const std::string title(converter::TitleLine);
  EXPECT_EQ(console::testing::RowText(3), title + std::string(80 - title.size(), ' '));
  EXPECT_EQ(console::testing::RowText(5).substr(0, 66), "TLX2QUI.EXE Conversion Utility.  Converts TELIX.CNF Configuration ");
  EXPECT_EQ(console::testing::RowText(6).substr(0, 29), "to MODEMx.DAT for Quillarine ");
  EXPECT_EQ(console::Out().At(1, 3).Foreground(), 15);
  EXPECT_EQ(console::testing::RowText(9).substr(0, 36), "Is your system Multi-Node? [Y/N]: N ");
  EXPECT_EQ(console::testing::RowText(11).substr(0, 10), "WARNING: M");
  EXPECT_EQ(console::Out().At(1, 11).Foreground(), 12);
  EXPECT_EQ(console::testing::RowText(14).substr(0, 6), "Done! ");
  EXPECT_EQ(console::Out().At(1, 14).Foreground(), 12);
  EXPECT_EQ(console::Out().Foreground(), 7);
}

// A target that cannot be replaced (here a directory of that name) stops
// the run with a run-time error; TELIX.CNF stays, the work file is removed.
TEST(Conversion, TargetThatCannotBeReplacedStopsTheRun) {
  WorkDir dir;
  WriteFile(dir.Path() / "TELIX.CNF", Telix);
  std::filesystem::create_directory(dir.Path() / "MODEM.DAT");
  console::testing::UseModelOnly("NY");
  EXPECT_THROW(converter::RunConversion(), dos::RuntimeError);
  EXPECT_TRUE(Exists(dir.Path() / "TELIX.CNF"));
  EXPECT_FALSE(Exists(dir.Path() / "tmpmodem.dat"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "MODEM.DAT"));
}

// Every I/O operation of an overwriting run failed in turn: MODEM.DAT is
// always the old or the new record, whole, and TELIX.CNF goes only after
// the new record is in place.
TEST(Conversion, EveryFailedOperationLeavesOldOrNewRecord) {
  const auto setup = [](const WorkDir& dir) {
    WriteFile(dir.Path() / "TELIX.CNF", Telix);
    WriteFile(dir.Path() / "MODEM.DAT", OldRecord);
    console::testing::UseModelOnly("NY");
  };
  std::uint64_t operations = 0;
  {
    WorkDir dir;
    setup(dir);
    dos::testing::FailOperation(0, dos::DosError::DiskWriteError);
    ASSERT_EQ(converter::RunConversion(), 0);
    operations = dos::testing::OperationCount();
  }
  ASSERT_GT(operations, 5u);
  for (std::uint64_t k = 1; k <= operations; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k));
    WorkDir dir;
    setup(dir);
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    bool stopped = false;
    try {
      converter::RunConversion();
    } catch (const dos::RuntimeError&) {
      stopped = true;
    }
    dos::testing::ResetFaults();
    const bool replaced = IsNewRecord(dir.Path() / "MODEM.DAT");
    EXPECT_TRUE(replaced || ReadFile(dir.Path() / "MODEM.DAT") == OldRecord);
    if (!replaced) {
      EXPECT_TRUE(Exists(dir.Path() / "TELIX.CNF"));
    }
    EXPECT_FALSE(Exists(dir.Path() / "tmpmodem.dat")) << "work file left";
    if (!stopped && !replaced) {
      // Only the two failures the program reports itself end it in order.
      EXPECT_TRUE(ScreenShows("Could not find file TELIX.CNF") || ScreenShows("Could not create file TMPMODEM.DAT"));
    }
  }
}

}  // namespace
