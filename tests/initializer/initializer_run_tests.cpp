#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/error.h"
#include "dos/filesystem.h"
#include "initializer/data_files.h"
#include "initializer_fixture.h"
#include "records/golden_files.h"

namespace initializer_test {

namespace {

using Names = std::set<std::string>;

const Names AllNames = {"quillate.dat", "user.lst",     "macro.lst",    "boards.dat", "network.dat",
                        "modem.dat",    "uploads.dat",  "sysop.dir",    "misc.dir",   "zlog.dat",
                        "events.dat",   "lastcall.dat", "verbose.dat",  "voting.dat", "shortmsg.dat",
                        "rumor.dat",    "nuv.dat",      "oneliner.dat", "lottery.dat"};

const char* const BuildingTexts[] = {
    "Building QUILLATE.DAT...", "Building USER.LST...",     "Building MACRO.LST...",
    "Building BOARDS.DAT...",   "Building NETWORK.DAT...",  "Building MODEM.DAT...",
    "Building UPLOADS.DAT (w/SYSOP.DIR and MISC.DIR)...",   "Building ZLOG.DAT...",
    "Building EVENTS.DAT...",   "Building LASTCALL.DAT...", "Building VERBOSE.DAT...",
    "Building VOTING.DAT...",   "Building SHORTMSG.DAT...", "Building RUMOR.DAT...",
    "Building NUV.DAT...",      "Building ONELINER.DAT...", "Building LOTTERY.DAT...",
};

const char* const UsageRows[] = {
    "USAGE: Q-IDATA <##>",
    "",
    "Valid Values For <##>:",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "0  = Build All .DAT/.LST/.DIR Files",
    "1  = QUILLATE.DAT     9  = EVENTS  .DAT",
    "2  = USER    .LST     10 = LASTCALL.DAT",
    "3  = MACRO   .LST     11 = VERBOSE .DAT",
    "4  = BOARDS  .DAT     12 = VOTING  .DAT",
    "5  = NETWORK .DAT     13 = SHORTMSG.DAT",
    "6  = MODEM   .DAT     14 = RUMOR   .DAT",
    "7  = UPLOADS .DAT     15 = NUV     .DAT",
    "8  = ZLOG    .DAT     16 = ONELINER.DAT",
    "           17 = LOTTERY .DAT",
};

std::string Bullet(const char* text) { return std::string("\xFE ") + text + "Done!"; }

// The banner fills rows 3 to 5 after two empty rows; row 6 is empty, so
// output proper starts on row 7.
constexpr int FirstOutputRow = 7;

TEST_F(InitializerTest, ArgumentsDecideWhichFilesAreTouched) {
  const struct {
    std::vector<std::string> args;
    Names files;
    bool usage;
  } cases[] = {
      {{}, {}, true},
      {{"0"}, AllNames, false},
      {{"5abc"}, {"network.dat"}, false},
      {{"7"}, {"uploads.dat", "sysop.dir", "misc.dir"}, false},
      {{"17", "1"}, {"lottery.dat"}, false},  // further arguments are ignored
      {{"18"}, {}, true},
      {{"99"}, {}, true},
      {{"-1"}, {}, true},
      {{"abc"}, {}, true},
      {{"/?"}, {}, true},
  };
  for (const auto& [args, files, usage] : cases) {
    const std::string label = args.empty() ? "(none)" : args[0];
    for (const auto& name : FilesHere()) fs::remove(name);
    EnterDirectory(fs::current_path());
    console::testing::UseModelOnly();
    EXPECT_EQ(Run(args), 0) << label;
    EXPECT_EQ(FilesHere(), files) << label;
    EXPECT_EQ(console::testing::RowText(FirstOutputRow + 1).rfind("USAGE: Q-IDATA <##>", 0) == 0, usage)
        << label << "\n" << ScreenText();
  }
}

TEST_F(InitializerTest, AllFilesAreBuiltByteForByte) {
  ASSERT_EQ(Run({"0"}), 0);
  const std::string dir = "C:\\BBS", date = "06/02/95";
  const struct {
    const char* name;
    golden::File expected;
  } files[] = {
      {"quillate.dat", golden::SystemConfigFile(dir, date)}, {"user.lst", golden::UserFile(date, "BRANE")},
      {"macro.lst", golden::MacroFile()},                    {"boards.dat", golden::BoardsFile()},
      {"network.dat", golden::NetworkFile()},                {"modem.dat", golden::ModemFile()},
      {"uploads.dat", golden::UploadsFile(dir)},             {"sysop.dir", golden::DirFile()},
      {"misc.dir", golden::DirFile()},                       {"zlog.dat", golden::ZLogFile(date)},
      {"events.dat", golden::EventsFile()},                  {"lastcall.dat", golden::LastCallFile(date)},
      {"verbose.dat", golden::VerboseFile()},                {"voting.dat", golden::VotingFile()},
      {"shortmsg.dat", golden::ShortMessageFile(date, "14:03:27")}, {"rumor.dat", golden::RumorFile(date)},
      {"nuv.dat", golden::NuvFile()},                        {"oneliner.dat", golden::OneLinerFile()},
      {"lottery.dat", golden::LotteryFile(date)},
  };
  for (const auto& [name, expected] : files) {
    const auto bytes = Bytes(name);
    EXPECT_EQ(bytes.size(), expected.size()) << name;
    EXPECT_EQ(golden::FirstDifference(bytes, expected), -1) << name;
  }
  // The checks the layouts state in bytes.
  const auto user = Bytes("user.lst");
  EXPECT_EQ(std::vector<std::uint8_t>(user.begin() + 248, user.begin() + 255),
            (std::vector<std::uint8_t>{0x00, 0xE8, 0xF5, 0xFE, 0xFF, 0xFF, 0x07}));
  EXPECT_EQ(Bytes("oneliner.dat")[256], 3);
  const auto modem = Bytes("modem.dat");
  EXPECT_EQ(modem[0], 0x00);
  EXPECT_EQ(modem[1], 0x4B);
  const auto network = Bytes("network.dat");
  EXPECT_EQ(std::vector<std::uint8_t>(network.end() - 4, network.end()), (std::vector<std::uint8_t>{1, 1, 0, 1}));
}

TEST_F(InitializerTest, BulletLinesInOrderAndInTheirColours) {
  ASSERT_EQ(Run({"0"}), 0);
  for (int k = 0; k < 17; ++k) {
    const int row = FirstOutputRow + k;
    const std::string expected = Bullet(BuildingTexts[k]);
    EXPECT_EQ(console::testing::RowText(row).substr(0, expected.size()), expected) << row;
    const auto& screen = console::Out();
    EXPECT_EQ(screen.At(1, row).Foreground(), 1) << row;  // the square
    EXPECT_EQ(screen.At(3, row).Foreground(), 9) << row;  // the building text
    const int done_column = static_cast<int>(expected.size()) - 4;
    EXPECT_EQ(screen.At(done_column, row).Foreground(), 11) << row;
  }
  EXPECT_EQ(console::testing::RowText(FirstOutputRow + 17).find_first_not_of(' '), std::string::npos);
}

TEST_F(InitializerTest, UsageScreenTextsAndColours) {
  ASSERT_EQ(Run({}), 0);
  // An empty line, then the usage rows.
  EXPECT_EQ(console::testing::RowText(FirstOutputRow).find_first_not_of(' '), std::string::npos);
  int row = FirstOutputRow + 1;
  for (const char* text : UsageRows) {
    std::string line = console::testing::RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, text) << row;
    ++row;
  }
  const auto& screen = console::Out();
  const int usage_row = FirstOutputRow + 1;
  EXPECT_EQ(screen.At(1, usage_row).Foreground(), 12);
  EXPECT_EQ(screen.At(8, usage_row).Foreground(), 15);
  EXPECT_EQ(screen.At(1, usage_row + 2).Foreground(), 9);
  EXPECT_EQ(screen.At(1, usage_row + 3).Foreground(), 9);
  EXPECT_EQ(screen.At(1, usage_row + 4).Foreground(), 15);
  EXPECT_EQ(screen.At(1, usage_row + 5).Foreground(), 11);
  EXPECT_EQ(screen.At(12, usage_row + 13).Foreground(), 11);
}

TEST_F(InitializerTest, ReadOnlyTargetStopsTheRunAfterItsBuildingText) {
  ASSERT_EQ(Run({"4"}), 0);
  dos::SetAttributes("BOARDS.DAT", dos::attr::ReadOnly);
  const auto boards_before = Bytes("boards.dat");
  console::testing::UseModelOnly();
  try {
    Run({"0"});
    FAIL() << "no run-time error";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 5);
  }
  const std::string macro_done = Bullet("Building MACRO.LST...");
  EXPECT_EQ(console::testing::RowText(FirstOutputRow + 2).substr(0, macro_done.size()), macro_done);
  std::string stopped = console::testing::RowText(FirstOutputRow + 3);
  stopped.erase(stopped.find_last_not_of(' ') + 1);
  EXPECT_EQ(stopped, "\xFE Building BOARDS.DAT...");
  EXPECT_EQ(FilesHere(), (Names{"quillate.dat", "user.lst", "macro.lst", "boards.dat"}));
  EXPECT_EQ(Bytes("boards.dat"), boards_before);
  EXPECT_EQ(Bytes("macro.lst").size(), 964u);
}

TEST_F(InitializerTest, ExistingFileInAnyCaseIsReplaced) {
  { std::ofstream(fs::current_path() / "USER.LST") << "old"; }
  EnterDirectory(fs::current_path());
  ASSERT_EQ(Run({"2"}), 0);
  EXPECT_EQ(FilesHere(), (Names{"USER.LST"}));
  EXPECT_EQ(Bytes("USER.LST").size(), 830u);
}

TEST_F(InitializerTest, PasswordComesFromTheSettingAndIsNeverShown) {
  const struct {
    const char* setting;  // nullptr: unset
    std::string stored;
  } cases[] = {
      {nullptr, "BRANE"},
      {"", "BRANE"},
      {"Swordfish9", "Swordfish9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& [setting, stored] : cases) {
    if (setting != nullptr) {
      ::setenv("QUI_SYSOP_PASSWORD", setting, 1);
    } else {
      ::unsetenv("QUI_SYSOP_PASSWORD");
    }
    console::testing::UseModelOnly();
    ASSERT_EQ(Run({"2"}), 0);
    const auto user = Bytes("user.lst");
    ASSERT_EQ(user.size(), 830u);
    for (std::size_t record : {0u, 415u}) {
      EXPECT_EQ(std::string(user.begin() + record + 75, user.begin() + record + 75 + user[record + 74]), stored);
    }
    EXPECT_EQ(ScreenText().find(stored), std::string::npos) << stored;
  }
}

TEST_F(InitializerTest, PathsFollowTheWorkingDirectory) {
  const auto system_path = [this] {
    const auto bytes = Bytes("quillate.dat");
    return std::string(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]);
  };
  const auto upload_path = [this] {
    const auto bytes = Bytes("uploads.dat");
    return std::string(bytes.begin() + 55, bytes.begin() + 55 + bytes[54]);
  };
  // The root of the mapped drive: one backslash after the colon.
  EnterDirectory(root_);
  ASSERT_EQ(Run({"1"}), 0);
  EXPECT_EQ(system_path(), "C:\\SYSTEM\\");
  // Outside every mapped drive: the host path with backslashes, cut to the fields.
  ::unsetenv("QUI_DRIVES");
  const fs::path deep = root_ / std::string(40, 'd');
  fs::create_directory(deep);
  EnterDirectory(deep);
  ASSERT_EQ(Run({"1"}), 0);
  ASSERT_EQ(Run({"7"}), 0);
  std::string host_form = deep.string();
  for (char& c : host_form) c = c == '/' ? '\\' : c;
  ASSERT_GE(host_form.size(), 53u);
  EXPECT_EQ(system_path(), (host_form + "\\SYSTEM\\").substr(0, 60));
  EXPECT_EQ(upload_path(), (host_form + "\\DLOADS\\SYSOP\\").substr(0, 40));
}

TEST_F(InitializerTest, EveryFailingFileOperationStopsTheRun) {
  // Count the host operations of building UPLOADS.DAT and its two list files.
  dos::testing::FailOperation(0, dos::DosError::None);
  ASSERT_EQ(Run({"7"}), 0);
  const std::uint64_t operations = dos::testing::OperationCount();
  ASSERT_GE(operations, 3u);
  for (std::uint64_t k = 1; k <= operations; ++k) {
    for (const auto& name : FilesHere()) fs::remove(name);
    EnterDirectory(fs::current_path());
    console::testing::UseModelOnly();
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    EXPECT_THROW(Run({"7"}), dos::RuntimeError) << "operation " << k;
    dos::testing::ResetFaults();
    std::string line = console::testing::RowText(FirstOutputRow);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, "\xFE Building UPLOADS.DAT (w/SYSOP.DIR and MISC.DIR)...") << "operation " << k;
  }
}

// A run that fails at any host operation (a full disk, say) leaves every
// data file either as it was or as the run builds it, whole, and no work
// file: each file is written under a work name, synced and renamed over
// the old one.
TEST_F(InitializerTest, AFailedRunLeavesEachOldFileOrItsNewOneWhole) {
  using Contents = std::map<std::string, std::vector<std::uint8_t>>;
  const auto contents = [this] {
    Contents files;
    for (const auto& name : FilesHere()) files[name] = Bytes(name);
    return files;
  };
  ASSERT_EQ(Run({"0"}), 0);
  const Contents old_files = contents();
  dos::SetClockForTesting(dos::DateTime{2026, 12, 24, 4, 23, 59, 58, 0});
  dos::testing::FailOperation(0, dos::DosError::None);
  console::testing::UseModelOnly();
  ASSERT_EQ(Run({"0"}), 0);
  const std::uint64_t operations = dos::testing::OperationCount();
  const Contents new_files = contents();
  ASSERT_NE(old_files.at("quillate.dat"), new_files.at("quillate.dat")) << "the dates differ";
  for (std::uint64_t k = 1; k <= operations; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(operations));
    for (const auto& [name, bytes] : old_files) {
      std::ofstream(fs::current_path() / name, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EnterDirectory(fs::current_path());
    console::testing::UseModelOnly();
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    EXPECT_THROW(Run({"0"}), dos::RuntimeError);
    dos::testing::ResetFaults();
    const Contents after = contents();
    EXPECT_EQ(after.size(), old_files.size()) << "a work file is left or a file is gone";
    for (const auto& [name, bytes] : after) {
      ASSERT_TRUE(old_files.contains(name)) << name << " left behind";
      EXPECT_TRUE(bytes == old_files.at(name) || bytes == new_files.at(name)) << name << ": " << bytes.size() << " bytes";
    }
  }
}

}  // namespace

}  // namespace initializer_test
