#include <gtest/gtest.h>

#include <cctype>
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
    int exit_code;
  } cases[] = {
      {{}, {}, true, 0},
      {{"0"}, AllNames, false, 0},
      {{"5abc"}, {"network.dat"}, false, 0},
      {{"7"}, {"uploads.dat", "sysop.dir", "misc.dir"}, false, 0},
      {{"17", "1"}, {"lottery.dat"}, false, 0},  // further arguments are ignored, with a line each
      {{"18"}, {}, true, 2},
      {{"99"}, {}, true, 2},
      {{"-1"}, {}, true, 2},
      {{"abc"}, {}, true, 2},
      {{"/?"}, {}, true, 2},
      {{""}, {}, true, 2},
  };
  for (const auto& [args, files, usage, exit_code] : cases) {
    const std::string label = args.empty() ? "(none)" : "\"" + args[0] + "\"";
    for (const auto& name : FilesHere()) fs::remove(name);
    EnterDirectory(fs::current_path());
    console::testing::UseModelOnly();
    EXPECT_EQ(Run(args), exit_code) << label;
    EXPECT_EQ(FilesHere(), files) << label;
    EXPECT_EQ(console::testing::RowText(FirstOutputRow + 1).rfind("USAGE: Q-IDATA <##>", 0) == 0, usage)
        << label << "\n" << ScreenText();
    std::vector<std::string> error_lines;
    for (std::size_t i = 1; i < args.size(); ++i) {
      error_lines.push_back("q-indata: \"" + args[i] + "\" ignored: q-indata takes one selector");
    }
    if (exit_code != 0) error_lines.push_back("q-indata: " + label + " is no selector; give 0 to 17");
    EXPECT_EQ(console::StandardErrorLines(), error_lines) << label;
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
    EXPECT_EQ(dos::RuntimeErrorLine(error), "Runtime error 005: access denied, creating BOARDS.DAT");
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

std::string StoredText(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1,
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1 + bytes[offset]);
}

// The working directory is stored as DOS reports it: letters a..z in upper
// case, every other byte of the host's names as it is.
TEST_F(InitializerTest, PathsFollowTheWorkingDirectoryInUpperCase) {
  const struct {
    fs::path directory;  // below the drive's root
    std::string dos_form;
  } cases[] = {
      {"", "C:"},  // the root of the mapped drive: one backslash after the colon
      {"BBS", "C:\\BBS"},
      {fs::path("bbs") / "sub.dir", "C:\\BBS\\SUB.DIR"},
      {fs::path("Bbs") / "m\xC3\xBCll-1_x", "C:\\BBS\\M\xC3\xBCLL-1_X"},  // UTF-8 bytes as they are
  };
  for (const auto& [directory, dos_form] : cases) {
    SCOPED_TRACE(dos_form);
    fs::create_directories(root_ / directory);
    EnterDirectory(root_ / directory);
    console::testing::UseModelOnly();
    ASSERT_EQ(Run({"1"}), 0);
    ASSERT_EQ(Run({"7"}), 0);
    const auto config = Bytes("quillate.dat");
    EXPECT_EQ(StoredText(config, 0), dos_form + "\\SYSTEM\\");
    EXPECT_EQ(StoredText(config, 122), dos_form + "\\MSGS\\");
    EXPECT_EQ(StoredText(config, 2225), dos_form + "\\COMMENT1.TXT");
    const auto uploads = Bytes("uploads.dat");
    EXPECT_EQ(StoredText(uploads, 54), dos_form + "\\DLOADS\\SYSOP\\");
    EXPECT_EQ(StoredText(uploads, 241 + 95), dos_form + "\\DLOADS\\MISC\\");
  }
  // Outside every mapped drive: the host path with backslashes, upper-cased.
  ::unsetenv("QUI_DRIVES");
  EnterDirectory(root_ / "bbs");
  ASSERT_EQ(Run({"1"}), 0);
  std::string host_form = (root_ / "bbs").string();
  for (char& c : host_form) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(StoredText(Bytes("quillate.dat"), 0), host_form + "\\SYSTEM\\");
  // Said once the files are written, with the way to map a drive; the
  // status stays 0, and files without paths need no word.
  EXPECT_EQ(console::StandardErrorLines(),
            std::vector<std::string>{"q-indata: the paths stored in QUILLATE.DAT and UPLOADS.DAT carry no drive letter (" +
                                     host_form + "): the working directory lies on no drive of QUI_DRIVES; map the drive "
                                     "the BBS sees (for example QUI_DRIVES='C=/srv/bbs/c') and run q-indata again inside it"});
  console::testing::UseModelOnly();
  ASSERT_EQ(Run({"4"}), 0);
  EXPECT_TRUE(console::StandardErrorLines().empty());
}

// The 25 screen rows one after another, 80 columns each, so that a line
// that wrapped reads whole.
std::string FlatScreen() {
  std::string text;
  for (int row = 1; row <= console::Rows; ++row) text += console::testing::RowText(row);
  return text;
}

// From a deep directory the files are still written as the format wants
// (each path cut to its field), and after the last file every cut field
// is named with the text stored, on the screen and on standard error.
TEST_F(InitializerTest, PathsCutByTheirFieldsAreNamedAfterTheLastFile) {
  const std::string deep(50, 'd');
  fs::create_directories(root_ / "bbs" / deep);
  EnterDirectory(root_ / "bbs" / deep);
  const std::string home = "C:\\BBS\\" + std::string(50, 'D');  // 57 characters
  ASSERT_EQ(Run({"0"}), initializer::PathsCutExitCode);
  EXPECT_EQ(FilesHere(), AllNames);
  const auto config = Bytes("quillate.dat");
  EXPECT_EQ(StoredText(config, 0), (home + "\\SYSTEM\\").substr(0, 60));
  EXPECT_EQ(StoredText(config, 2225), home + "\\COMMENT1.TXT") << "70 characters fit the field of 80";
  EXPECT_EQ(StoredText(Bytes("uploads.dat"), 54), (home + "\\DLOADS\\SYSOP\\").substr(0, 40));

  const auto cut = [&home](const std::string& what, std::size_t width, const std::string& tail) {
    return what + " cut to " + std::to_string(width) + " characters: " + (home + tail).substr(0, width);
  };
  const std::vector<std::string> lines = {
      cut("QUILLATE.DAT SystemPath", 60, "\\SYSTEM\\"),      cut("QUILLATE.DAT TextPath", 60, "\\TEXT\\"),
      cut("QUILLATE.DAT MessagePath", 60, "\\MSGS\\"),       cut("QUILLATE.DAT MenuPath", 60, "\\MENUS\\"),
      cut("UPLOADS.DAT area 1 path", 40, "\\DLOADS\\SYSOP\\"), cut("UPLOADS.DAT area 2 path", 40, "\\DLOADS\\MISC\\"),
  };
  std::vector<std::string> error_lines;
  for (const auto& line : lines) error_lines.push_back("q-indata: " + line);
  EXPECT_EQ(console::StandardErrorLines(), error_lines);

  const std::string screen = FlatScreen();
  std::size_t at = screen.find(Bullet("Building LOTTERY.DAT..."));
  ASSERT_NE(at, std::string::npos) << ScreenText();
  at = screen.find("These paths are longer than their fields and were stored cut:", at);
  ASSERT_NE(at, std::string::npos) << ScreenText();
  for (const auto& line : lines) {
    const std::size_t found = screen.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << ScreenText();
    EXPECT_EQ(found % console::Columns, 0u) << "starts a row: " << line;
    at = found + line.size();
  }
  const int last_row = static_cast<int>(at / console::Columns) + 1;
  EXPECT_EQ(console::Out().At(1, last_row).Foreground(), 12);
  EXPECT_EQ(console::testing::RowText(console::Rows).find_first_not_of(' '), std::string::npos) << "an empty line ends it";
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
