#include "mail/board_loop.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing.h"
#include "dos/error.h"
#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "mail/run_mailer.h"
#include "mail_fixture.h"

namespace {

using console::testing::RowText;
using mail::Operation;
using mail_test::TestBoard;

// The board table's row as text: columns 2..43, description cell only.
std::string DescriptionCell(int row) { return RowText(row).substr(1, 42); }

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class BoardLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUI", dir.Path().c_str(), 1);
    console::testing::UseModelOnly();
    mail::State() = {};
    mail_test::WriteConfig(dir);
    mail_test::WriteBoards(dir, {{"|01Private E-Mail", "EMAIL", 0},
                                 {"General Messages", "GENERAL", 1},
                                 {"^3A description far longer than thirty-five", "LONG", 0},
                                 {"FidoNet Echo", "ECHO", 1},
                                 {"Local Chat", "CHAT", 0}});
  }
  void TearDown() override { ::unsetenv("QUI"); }

  // Runs the operation with a recording routine; `during` runs inside it.
  void Run(Operation operation, std::int16_t only_board = 0, std::function<void(int)> during = {}) {
    mail::Settings() = {};
    mail::Settings().Operation = operation;
    mail::Settings().ShowUsage = false;
    mail::Settings().OnlyBoard = only_board;
    mail::DrawScreen(mail::Settings());
    mail::BoardOperation record = [this, during](const records::BoardRecord& board,
                                                 const records::SystemConfig& config) {
      visited.push_back(board.BaseName);
      EXPECT_EQ(config.MessagePath, dir.Dir());
      mail::State().TotalCount += 2;
      mail::State().DoneCount += 1;
      if (during) during(static_cast<int>(visited.size()));
    };
    mail::RunMailer({record, record, record, record});
  }

  mail_test::TempDir dir;
  std::vector<std::string> visited;
};

struct LoopCase {
  Operation operation;
  std::int16_t only_board;
  std::vector<std::string> visited;
  std::string summary;
};

TEST_F(BoardLoopTest, VisitsTheBoardsThatTheOperationTakes) {
  const std::vector<LoopCase> cases = {
      {Operation::Pack, 0, {"EMAIL", "GENERAL", "LONG", "ECHO", "CHAT"}, " 5 of 10 Messages Saved"},
      {Operation::Scan, 0, {"GENERAL", "ECHO"}, " 2 of 4 Outbound Msgs Scanned"},
      {Operation::Toss, 0, {"GENERAL", "ECHO"}, " 2 of 4 Inbound Msgs Tossed"},
      {Operation::Purge, 0, {"GENERAL", "ECHO"}, " 2 Messages Purged"},
      {Operation::Pack, 3, {"LONG"}, " 1 of 2 Messages Saved"},
      {Operation::Scan, 3, {}, " 0 of 0 Outbound Msgs Scanned"},
      {Operation::Scan, 4, {"ECHO"}, " 1 of 2 Outbound Msgs Scanned"},
  };
  for (const auto& c : cases) {
    visited.clear();
    console::testing::UseModelOnly();
    Run(c.operation, c.only_board);
    EXPECT_EQ(visited, c.visited) << static_cast<int>(c.operation) << " -O" << c.only_board;
    EXPECT_EQ(Trimmed(DescriptionCell(17)), c.summary);
    EXPECT_EQ(console::Out().CursorRow(), 18);
    EXPECT_EQ(console::Out().CursorColumn(), 1);
  }
}

TEST_F(BoardLoopTest, BoardLinesAreStrippedCutAndNumbered) {
  Run(Operation::Pack);
  EXPECT_EQ(Trimmed(DescriptionCell(12)), " Private E-Mail #1");
  EXPECT_EQ(Trimmed(DescriptionCell(13)), " General Messages #2");
  EXPECT_EQ(Trimmed(DescriptionCell(14)), " A description far longer than thirt #3");
  EXPECT_EQ(Trimmed(DescriptionCell(16)), " Local Chat #5");
  EXPECT_EQ(RowText(14)[43], '\xB3');
  EXPECT_EQ(RowText(14)[69], '\xB3');
}

TEST_F(BoardLoopTest, EmptyBoardListGivesZeroTotals) {
  mail_test::WriteBoards(dir, {});
  Run(Operation::Pack);
  EXPECT_TRUE(visited.empty());
  EXPECT_EQ(Trimmed(DescriptionCell(17)), " 0 of 0 Messages Saved");
  EXPECT_EQ(Trimmed(DescriptionCell(16)), "");
}

struct ConfigFailure {
  std::string name;
  std::string file;
  bool read_only;  // else missing
  std::string message;
  std::string host_name;  // where the line on standard error says it looked
  std::string reason;     // the end of that line
};

TEST_F(BoardLoopTest, MissingOrReadOnlyConfigurationEndsTheRun) {
  const std::vector<ConfigFailure> cases = {
      // A missing file is named as it would be created (lower case).
      {"missing QUILLATE.DAT", "QUILLATE.DAT", false, " QUILLATE.DAT file not found", "quillate.dat",
       "no such file or directory"},
      {"read-only QUILLATE.DAT", "QUILLATE.DAT", true, " QUILLATE.DAT file not found", "QUILLATE.DAT",
       "access denied"},
      {"missing BOARDS.DAT", "BOARDS.DAT", false, " BOARDS.DAT file not found", "boards.dat",
       "no such file or directory"},
      {"read-only BOARDS.DAT", "BOARDS.DAT", true, " BOARDS.DAT file not found", "BOARDS.DAT", "access denied"},
  };
  for (const auto& c : cases) {
    SetUp();
    visited.clear();
    if (c.read_only) {
      dos::SetAttributes(dir.File(c.file), dos::attr::ReadOnly);
    } else {
      std::filesystem::remove(dir.File(c.file));
    }
    Run(Operation::Pack);
    EXPECT_TRUE(visited.empty()) << c.name;
    EXPECT_EQ(Trimmed(DescriptionCell(16)), c.message) << c.name;
    EXPECT_EQ(Trimmed(DescriptionCell(17)), " Exiting Program") << c.name;
    EXPECT_EQ(console::Out().At(3, 17).Foreground(), 12) << c.name;
    EXPECT_EQ(mail::State().ExitStatus, 1) << c.name;
    // Where it was looked for, and why, for a log.
    // A read-only file: whose it is and its mode, which is why.
    const passwd* me = ::getpwuid(::geteuid());
    const std::string owner = c.read_only ? std::string("; the file is owned by ") + (me ? me->pw_name : "?") +
                                                " (who runs this) with mode 0444: chmod it"
                                          : "";
    EXPECT_EQ(console::StandardErrorLines(),
              std::vector<std::string>{"quimail: " + c.file + " not opened: " + dos::ExpandPath(dir.File(c.file)) +
                                       " (" + dir.File(c.host_name) + "): " + c.reason + owner})
        << c.name;
    (void)dos::TrySetAttributes(dir.File(c.file), 0);
  }
}

TEST_F(BoardLoopTest, QuiNotSetReadsTheCurrentDirectory) {
  ::unsetenv("QUI");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  Run(Operation::Scan);
  std::filesystem::current_path(here);
  EXPECT_EQ(visited, (std::vector<std::string>{"GENERAL", "ECHO"}));
}

TEST_F(BoardLoopTest, QuiNamesTheHomeDirectoryAsADosPath) {
  std::filesystem::create_directory(dir.File("BBS"));
  records::SystemConfig config;
  config.SystemPath = "C:\\BBS\\";
  config.MessagePath = dir.Dir();
  const auto bytes = config.Encode();
  mail_test::WriteBytes(dir.File("BBS/QUILLATE.DAT"), mail_test::Bytes(bytes.begin(), bytes.end()));
  std::filesystem::rename(dir.File("BOARDS.DAT"), dir.File("BBS/BOARDS.DAT"));
  ::setenv("QUI_DRIVES", ("C=" + dir.Path()).c_str(), 1);
  ::setenv("QUI", "C:\\BBS", 1);
  Run(Operation::Toss);
  ::unsetenv("QUI_DRIVES");
  EXPECT_EQ(visited, (std::vector<std::string>{"GENERAL", "ECHO"}));
}

TEST_F(BoardLoopTest, ShortConfigurationIsARunTimeError) {
  mail_test::WriteBytes(dir.File("QUILLATE.DAT"), mail_test::Bytes(2871, 0));
  try {
    Run(Operation::Pack);
    FAIL() << "short QUILLATE.DAT read";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 100);
    EXPECT_EQ(console::Out().CurrentWindow().top, 1);  // the report goes below the table
    EXPECT_EQ(console::Out().CursorRow(), 19);
  }
  EXPECT_TRUE(visited.empty());
}

struct OnlyBoardCase {
  std::int16_t only_board;
  std::size_t extra_bytes;  // a partial record after the five boards
  std::string visited;      // empty: none
  std::string message;      // on the last table row but one; empty: a board line
};

TEST_F(BoardLoopTest, OnlyBoardBeyondTheLastOneIsSaidAndTouchesNothing) {
  const std::vector<OnlyBoardCase> cases = {
      {5, 0, "CHAT", ""},
      {6, 0, "", " No board 6 in BOARDS.DAT"},
      {6, 100, "", " No board 6 in BOARDS.DAT"},
      {32767, 0, "", " No board 32767 in BOARDS.DAT"},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<std::uint8_t> boards = mail_test::ReadBytes(dir.File("BOARDS.DAT"));
    boards.resize(boards.size() + c.extra_bytes, 'x');
    mail_test::WriteBytes(dir.File("BOARDS.DAT"), boards);
    visited.clear();
    Run(Operation::Pack, c.only_board);
    const std::string label = "-O" + std::to_string(c.only_board) + " +" + std::to_string(c.extra_bytes);
    EXPECT_EQ(mail_test::ReadBytes(dir.File("BOARDS.DAT")), boards) << label;
    if (c.message.empty()) {
      EXPECT_EQ(visited, std::vector<std::string>{c.visited}) << label;
      EXPECT_EQ(mail::State().ExitStatus, 0) << label;
      continue;
    }
    EXPECT_TRUE(visited.empty()) << label;
    EXPECT_EQ(Trimmed(DescriptionCell(16)), c.message) << label;
    EXPECT_EQ(console::Out().At(3, 16).Foreground(), 12) << label;
    EXPECT_EQ(Trimmed(DescriptionCell(17)), " Exiting Program") << label;
    EXPECT_EQ(mail::State().ExitStatus, 1) << label;
    const std::string host_path = dir.File("BOARDS.DAT");
    EXPECT_EQ(console::StandardErrorLines(),
              std::vector<std::string>{"quimail: no board " + std::to_string(c.only_board) + " in " +
                                       dos::ExpandPath(host_path) + " (" + host_path + "), which holds 5 boards"})
        << label;
  }
}

struct KeyCase {
  std::string keys;
  std::size_t boards_run;
  bool aborted;
};

TEST_F(BoardLoopTest, KeysPauseOrAbortBetweenBoards) {
  const std::vector<KeyCase> cases = {
      {"", 5, false},
      {"x", 0, true},
      {"P", 5, false},        // paused, then input ended: go on
      {"pq", 5, false},       // any key ends a pause
      {"PP", 5, false},       // the second P resumes, it is no new pause
      {std::string("P\0;", 3), 5, false},  // an extended key ends a pause whole
      {std::string("\0;", 2), 0, true},    // an extended key aborts
      {"Pqx", 0, true},       // resumed, then aborted before board 1
  };
  for (const auto& c : cases) {
    console::testing::UseModelOnly(c.keys);
    visited.clear();
    Run(Operation::Pack);
    EXPECT_EQ(visited.size(), c.boards_run) << testing::PrintToString(c.keys);
    EXPECT_EQ(Trimmed(DescriptionCell(17)) == " Exiting Program", c.aborted);
  }
}

TEST_F(BoardLoopTest, AKeyDuringABoardStopsAfterIt) {
  Run(Operation::Pack, 0, [](int board) {
    if (board == 3) console::testing::UseModelOnly("a");
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"EMAIL", "GENERAL", "LONG"}));
  EXPECT_TRUE(mail::State().AbortRequested);
}

TEST_F(BoardLoopTest, AnOperationNotBuiltSaysSo) {
  mail::Settings() = {};
  mail::Settings().Operation = Operation::Toss;
  mail::Settings().ShowUsage = false;
  mail::DrawScreen(mail::Settings());
  mail::Operations operations;
  operations.Pack = [this](const records::BoardRecord& board, const records::SystemConfig&) {
    visited.push_back(board.BaseName);
  };
  mail::RunMailer(operations);
  EXPECT_TRUE(visited.empty());
  EXPECT_EQ(Trimmed(DescriptionCell(16)), " TOSS is not available in this build");
  EXPECT_EQ(Trimmed(DescriptionCell(17)), " Exiting Program");
}

TEST_F(BoardLoopTest, MoreThanTenBoardsScrollTheTable) {
  std::vector<TestBoard> boards;
  for (int n = 1; n <= 12; ++n) boards.push_back({"Board " + std::to_string(n), "B" + std::to_string(n), 0});
  mail_test::WriteBoards(dir, boards);
  Run(Operation::Pack);
  EXPECT_EQ(visited.size(), 12u);
  EXPECT_EQ(Trimmed(DescriptionCell(8)), " Board 4 #4");
  EXPECT_EQ(Trimmed(DescriptionCell(16)), " Board 12 #12");
  EXPECT_EQ(Trimmed(DescriptionCell(17)), " 12 of 24 Messages Saved");
  EXPECT_EQ(RowText(7).substr(0, 2), "\xC3\xC4");
  EXPECT_EQ(RowText(18).substr(0, 2), "\xC0\xC4");
}

// Boards that no operation may work on are left alone with a row saying
// why; the boards after them are still worked, and the run ends with 1.
TEST_F(BoardLoopTest, BoardsThatCannotBeWorkedAreLeftAloneAndTheRunGoesOn) {
  std::filesystem::create_directory(dir.File("NET"));
  mail_test::WriteBytes(dir.File("HALF.IDX"), mail_test::Bytes(248, 0));
  mail_test::WriteBytes(dir.File("TEXT.MTX"), mail_test::LineBytes("orphan"));
  const struct {
    const char* description;
    const char* base_name;
    const char* net_mail_path;
  } boards[] = {{"Bad", "..\\..\\Z", "NET/"}, {"No Net", "NONET", ""}, {"Half", "half", "NET/"},
                {"Text", "TEXT", "NET/"}, {"Good", "GOOD", "NET/"}};
  mail_test::Bytes all;
  for (const auto& board : boards) {
    records::BoardRecord record;
    record.Description = board.description;
    record.BaseName = board.base_name;
    record.NetType = 1;
    record.NetMailPath = board.net_mail_path[0] == 0 ? "" : dir.Dir() + board.net_mail_path;
    const auto bytes = record.Encode();
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  mail_test::WriteBytes(dir.File("BOARDS.DAT"), all);
  const auto listing = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  const std::vector<std::string> rows = {" Bad message base name", " No network mail directory set",
                                         " HALF.MTX file not found", " TEXT.IDX file not found"};
  for (const Operation operation : {Operation::Pack, Operation::Scan, Operation::Toss, Operation::Purge}) {
    console::testing::UseModelOnly();
    visited.clear();
    mail::State() = {};
    Run(operation);
    // PACK needs no mail directory.
    const bool pack = operation == Operation::Pack;
    const std::vector<std::string> worked = pack ? std::vector<std::string>{"NONET", "GOOD"}
                                                 : std::vector<std::string>{"GOOD"};
    EXPECT_EQ(visited, worked);
    EXPECT_EQ(mail::State().ExitStatus, 1);
    std::vector<std::string> shown;
    for (int row = 8; row <= 17; ++row) {
      const std::string cell = Trimmed(DescriptionCell(row));
      if (std::find(rows.begin(), rows.end(), cell) != rows.end()) {
        shown.push_back(cell);
        EXPECT_EQ(console::Out().At(3, row).Foreground(), 12) << cell;
      }
    }
    std::vector<std::string> expected = rows;
    if (pack) expected.erase(expected.begin() + 1);
    EXPECT_EQ(shown, expected);
    const auto& errors = console::StandardErrorLines();
    ASSERT_EQ(errors.size(), expected.size());
    EXPECT_EQ(errors[0], "quimail: board #1: BaseName \"..\\..\\Z\" is not a DOS file name; the board is left alone.");
    EXPECT_EQ(errors.back().find("quimail: board #4: "), 0u) << errors.back();
    EXPECT_NE(errors.back().find("TEXT.IDX (" + dir.File("text.idx") + "): no such file"), std::string::npos)
        << errors.back();
    EXPECT_EQ(Trimmed(DescriptionCell(17)), mail::SummaryText(operation, mail::State()));
    EXPECT_EQ(listing(), before);
  }
}

// A second run while one holds the BBS touches nothing and ends with 75.
TEST_F(BoardLoopTest, ASecondRunFindsTheBbsLockedAndTouchesNothing) {
  const int holder = ::open(dir.File("BOARDS.DAT").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  Run(Operation::Toss);
  EXPECT_TRUE(visited.empty());
  EXPECT_EQ(mail::State().ExitStatus, 75);
  EXPECT_EQ(Trimmed(RowText(16).substr(1, 68)), " Another quimail run is working on this BBS.");
  EXPECT_EQ(Trimmed(DescriptionCell(17)), " Exiting Program");
  EXPECT_EQ(console::StandardErrorLines(),
            std::vector<std::string>{"quimail: Another quimail run is working on this BBS."});
  ::close(holder);

  // Once the other run has ended, the next one works.
  console::testing::UseModelOnly();
  mail::State() = {};
  Run(Operation::Toss);
  EXPECT_EQ(visited, (std::vector<std::string>{"GENERAL", "ECHO"}));
  EXPECT_EQ(mail::State().ExitStatus, 0);
}

}  // namespace
