#include "mail/toss.h"
#include "mail/scan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "console/console.h"
#include "console/host_terminal.h"

#include "dos/clock.h"
#include "dos/error.h"
#include "dos/fault.h"
#include "exchange_fixture.h"

namespace {

using exchange_test::Append;
using exchange_test::Bytes;
using exchange_test::Get16;
using exchange_test::HeaderBytes;
using exchange_test::ToBytes;
using exchange_test::Tree;

constexpr std::size_t RecordSize = 248;

Bytes StoredFile(const std::string& from, const std::string& text,
                 std::array<std::uint16_t, 13> words = {}) {
  Bytes b = HeaderBytes(from, "All", "Subject of " + from, "05 Mar 95  14:07:09", words);
  Append(b, ToBytes(text));
  return b;
}

std::string TextAt(const Bytes& record, std::size_t at) {
  return std::string(record.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     record.begin() + static_cast<std::ptrdiff_t>(at + 1 + record[at]));
}

Bytes Record(const Bytes& index, std::size_t n) {
  return Bytes(index.begin() + static_cast<std::ptrdiff_t>(n * RecordSize),
               index.begin() + static_cast<std::ptrdiff_t>((n + 1) * RecordSize));
}

class TossBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClockForTesting(dos::DateTime{1995, 1, 18, 3, 13, 45, 30, 50});
  }
  void TearDown() override { dos::SetClockForTesting(std::nullopt); }
  Tree tree;
};

TEST_F(TossBoardTest, MixedDirectoryAboveTheMark) {
  tree.SetMark(5);
  for (const std::string name : {"7.MSG", "1.MSG", "NOTES.MSG", "6.MSG", "4.MSG"}) {
    mail_test::WriteBytes(tree.Net(name), StoredFile(name, "Text of " + name + "\r"));
  }
  mail::TossBoard(tree.board, tree.config);

  const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
  ASSERT_EQ(index.size(), 2 * RecordSize);
  EXPECT_EQ(TextAt(Record(index, 0), 41), "6.MSG");  // ascending numbers
  EXPECT_EQ(TextAt(Record(index, 1), 41), "7.MSG");
  Bytes text = mail_test::LineBytes("Text of 6.MSG");
  Append(text, mail_test::LineBytes("Text of 7.MSG"));
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.MTX"), text);
  EXPECT_EQ(mail_test::Get32(Record(index, 1), 0), 15u);  // TextOffset of the second
  EXPECT_EQ(tree.Mark(), 7);
  EXPECT_EQ(mail::State().TotalCount, 3);
  EXPECT_EQ(mail::State().DoneCount, 2);
  EXPECT_EQ(mail::State().BoardTally, 2);
  EXPECT_TRUE(exchange_test::ScreenShows("Tossing Complete"));
}

TEST_F(TossBoardTest, RecordTakesHeaderWordsNamesAndNote) {
  mail_test::WriteBytes(tree.Msgs("GENERAL.IDX"), Bytes(RecordSize, 0));
  mail_test::WriteBytes(tree.Msgs("GENERAL.MTX"), {0xFF, 0x01, 'x'});
  Bytes file = HeaderBytes(std::string(36, 'F'), std::string(31, 'T'), std::string(72, 'S'),
                           "ignored", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x0001, 13});
  Append(file, ToBytes("\x01USERNOTE: Hello\rLine\r--- T 1\rSEEN-BY: 1/1\r"));
  mail_test::WriteBytes(tree.Net("2.MSG"), file);
  mail::TossBoard(tree.board, tree.config);

  const Bytes r = Record(tree.Read("MSGS", "GENERAL.IDX"), 1);
  const struct {
    std::size_t at;
    std::uint16_t value;
  } words[] = {{19, 1}, {102, 2}, {37, 3}, {12, 4}, {35, 5}, {100, 6}, {98, 7},
               {33, 8}, {104, 9}, {39, 10}, {15, 11}, {10, 0x0001}, {17, 13}, {8, 0x0008}};
  for (const auto& [at, value] : words) EXPECT_EQ(Get16(r, at), value) << "offset " << at;
  EXPECT_EQ(mail_test::Get32(r, 0), 3u);                 // TextOffset: the old end
  EXPECT_EQ(mail_test::Get32(r, 4), 6u + 11u);  // "Line", then the tear line with its colour
  EXPECT_EQ(TextAt(r, 41), std::string(30, 'F'));
  EXPECT_EQ(TextAt(r, 106), std::string(30, 'T'));
  EXPECT_EQ(TextAt(r, 137), std::string(72, 'S'));
  EXPECT_EQ(TextAt(r, 72), " Hello");
  const Bytes stamp = {0x01, 0x86, 0x32, 0x6D, 0xAF, 0x32};  // 18 Jan 1995 13:45:30.50
  EXPECT_EQ(Bytes(r.begin() + 21, r.begin() + 27), stamp);
  EXPECT_EQ(Bytes(r.begin() + 27, r.begin() + 33), stamp);
  EXPECT_EQ(r[14], 0);
  Bytes text = {0xFF, 0x01, 'x'};
  Append(text, mail_test::LineBytes("Line"));
  Append(text, mail_test::LineBytes("\x03\x09--- T 1"));
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.MTX"), text);
}

TEST_F(TossBoardTest, EmptyDirectoryCreatesTheMarkOnly) {
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Mark(), 1);
  EXPECT_EQ(tree.Find("MSGS", "GENERAL.IDX"), "");
  EXPECT_TRUE(exchange_test::ScreenShows("Tossing Complete"));
  EXPECT_EQ(mail::State().BoardTally, 0);
}

TEST_F(TossBoardTest, FilesAtOrBelowTheMarkAreNotTakenAgain) {
  mail_test::WriteBytes(tree.Net("2.msg"), StoredFile("a", "a\r"));
  mail_test::WriteBytes(tree.Net("3.msg"), StoredFile("b", "b\r"));
  mail::TossBoard(tree.board, tree.config);
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), 2 * RecordSize);
  EXPECT_EQ(tree.Mark(), 3);
  EXPECT_EQ(mail::State().TotalCount, 4);
  EXPECT_EQ(mail::State().DoneCount, 2);
}

// Which files a mark lets through: numbers are 1 to 65535, in ascending
// order, compared with the mark unsigned; a name beyond 65535 is none.
TEST(TossBoardMark, NumbersAgainstTheMark) {
  const struct {
    const char* what;
    std::uint16_t mark;
    std::vector<std::string> files;
    std::vector<std::string> tossed;  // in the order they enter the board
    std::int32_t total;
    std::uint16_t mark_after;
  } cases[] = {
      {"a mark above 32767 is not negative", 40000, {"5.MSG", "40001.MSG"}, {"40001.MSG"}, 2, 40001},
      {"numbers run to 65535", 2, {"65535.MSG", "32768.MSG", "3.MSG"}, {"3.MSG", "32768.MSG", "65535.MSG"}, 3, 65535},
      {"1.MSG is never above a mark of 1", 1, {"0.MSG", "1.MSG", "2.MSG"}, {"2.MSG"}, 1, 2},
      {"a mark of 0 lets 1.MSG in", 0, {"1.MSG"}, {"1.MSG"}, 0, 1},
      {"70000 is no stored message", 100, {"70000.MSG", "101.MSG"}, {"101.MSG"}, 1, 101},
      {"65541 is neither 5 nor a message", 2, {"65541.MSG", "3.MSG"}, {"3.MSG"}, 1, 3},
      {"a name that is no number counts as 0", 0, {"NEWS.MSG"}, {}, 0, 1},
  };
  for (const auto& c : cases) {
    Tree tree;
    tree.SetMark(c.mark);
    for (const std::string& name : c.files) mail_test::WriteBytes(tree.Net(name), StoredFile(name, "x\r"));
    mail::TossBoard(tree.board, tree.config);
    const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
    std::vector<std::string> tossed;
    for (std::size_t n = 0; n < index.size() / RecordSize; ++n) tossed.push_back(TextAt(Record(index, n), 41));
    EXPECT_EQ(tossed, c.tossed) << c.what;
    EXPECT_EQ(mail::State().TotalCount, c.total) << c.what;
    EXPECT_EQ(mail::State().DoneCount, static_cast<std::int32_t>(c.tossed.size())) << c.what;
    EXPECT_EQ(tree.Mark(), c.mark_after) << c.what;
  }
}

// Entries of the mail directory that are no stored message a toss may read:
// none is imported or followed, each but the directory and the number
// beyond 65535 is set aside as <number>.BAD and named, the files after them
// go in, and the run ends with status 1. A second toss finds nothing to do.
TEST_F(TossBoardTest, DamagedAndHostileEntriesAreSetAside) {
  mail_test::TempDir outside;
  const Bytes secret = StoredFile("secret", "root:x:0:0\r");
  mail_test::WriteBytes(outside.File("shadow"), secret);
  std::filesystem::create_symlink(outside.File("shadow"), tree.Net("2.MSG"));
  std::filesystem::create_symlink(outside.File("none"), tree.Net("3.MSG"));
  ASSERT_EQ(::mkfifo(tree.Net("4.MSG").c_str(), 0644), 0);
  std::filesystem::create_directory(tree.Net("5.MSG"));
  mail_test::WriteBytes(tree.Net("6.MSG"), Bytes(100, 'x'));
  mail_test::WriteBytes(tree.Net("7.MSG"), StoredFile("seven", "Seven\r"));
  mail_test::WriteBytes(tree.Net("70000.MSG"), StoredFile("70000", "Far\r"));
  mail_test::WriteBytes(tree.Net("8.MSG"), StoredFile("eight", "Eight\r"));
  mail::TossBoard(tree.board, tree.config);

  const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
  ASSERT_EQ(index.size(), 2 * RecordSize);
  EXPECT_EQ(TextAt(Record(index, 0), 41), "seven");
  EXPECT_EQ(TextAt(Record(index, 1), 41), "eight");
  Bytes text = mail_test::LineBytes("Seven");
  Append(text, mail_test::LineBytes("Eight"));
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.MTX"), text);
  EXPECT_EQ(tree.Mark(), 8);
  EXPECT_EQ(mail_test::ReadBytes(outside.File("shadow")), secret);
  EXPECT_FALSE(std::filesystem::exists(outside.File("none")));
  const std::vector<std::string> set_aside = {"2", "3", "4", "6"};
  for (const std::string& n : set_aside) {
    EXPECT_EQ(tree.Find("NET", n + ".MSG"), "") << n;
    EXPECT_NE(tree.Find("NET", n + ".BAD"), "") << n;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Find("NET", "2.BAD")));  // moved, not followed
  EXPECT_TRUE(std::filesystem::is_directory(tree.Net("5.MSG")));
  EXPECT_NE(tree.Find("NET", "70000.MSG"), "");
  EXPECT_EQ(mail::State().ExitStatus, 1);
  EXPECT_EQ(mail::State().DoneCount, 2);
  const std::vector<std::string>& lines = console::StandardErrorLines();
  ASSERT_EQ(lines.size(), set_aside.size());
  const std::string reasons[] = {"symbolic link", "symbolic link", "not a plain file", "190-byte header"};
  for (std::size_t i = 0; i < set_aside.size(); ++i) {
    EXPECT_NE(lines[i].find(set_aside[i] + ".MSG set aside as " + set_aside[i] + ".bad ("), std::string::npos)
        << lines[i];
    EXPECT_NE(lines[i].find(reasons[i]), std::string::npos) << lines[i];
  }
  EXPECT_TRUE(exchange_test::ScreenShows(" 6.MSG set aside as 6.bad"));

  mail::State() = {};
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), 2 * RecordSize);
  EXPECT_EQ(mail::State().DoneCount, 0);
  EXPECT_EQ(mail::State().ExitStatus, 0);
}

// A file that cannot be renamed to its .BAD name stays where it is; the
// mark passes it all the same, so it is never read again.
TEST_F(TossBoardTest, ASetAsideFileThatCannotBeRenamedStaysBehindTheMark) {
  mail_test::WriteBytes(tree.Net("2.MSG"), Bytes(10, 'x'));
  mail_test::WriteBytes(tree.Net("2.BAD"), Bytes(1, 'y'));
  mail_test::WriteBytes(tree.Net("3.MSG"), StoredFile("three", "3\r"));
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("NET", "2.MSG"), Bytes(10, 'x'));
  EXPECT_EQ(tree.Read("NET", "2.BAD"), Bytes(1, 'y'));
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), RecordSize);
  EXPECT_EQ(tree.Mark(), 3);
  EXPECT_EQ(mail::State().ExitStatus, 1);
  ASSERT_EQ(console::StandardErrorLines().size(), 1u);
  EXPECT_NE(console::StandardErrorLines()[0].find("not renamed to 2.BAD"), std::string::npos);
}

// A mark that is a symbolic link, to a file or to nothing, is never read,
// written or replaced: the board is left alone and the run ends with 1.
TEST(TossBoardMarkFile, ALinkedMarkLeavesTheBoardAlone) {
  for (const bool dangling : {false, true}) {
    Tree tree;
    mail_test::TempDir outside;
    const Bytes target = {0x05, 0x00, 0xAA};
    if (!dangling) mail_test::WriteBytes(outside.File("target"), target);
    std::filesystem::create_symlink(outside.File("target"), tree.Net("HI-WATER.MRK"));
    mail_test::WriteBytes(tree.Net("7.MSG"), StoredFile("seven", "Seven\r"));
    mail::TossBoard(tree.board, tree.config);
    EXPECT_EQ(tree.Find("MSGS", "GENERAL.IDX"), "") << dangling;
    EXPECT_EQ(tree.Find("MSGS", "GENERAL.MTX"), "") << dangling;
    EXPECT_NE(tree.Find("NET", "7.MSG"), "") << dangling;
    EXPECT_TRUE(std::filesystem::is_symlink(tree.Net("HI-WATER.MRK"))) << dangling;
    if (dangling) {
      EXPECT_FALSE(std::filesystem::exists(outside.File("target")));
    } else {
      EXPECT_EQ(mail_test::ReadBytes(outside.File("target")), target);
    }
    EXPECT_EQ(mail::State().ExitStatus, 1) << dangling;
    ASSERT_EQ(console::StandardErrorLines().size(), 1u) << dangling;
    EXPECT_NE(console::StandardErrorLines()[0].find("HI-WATER.MRK is a symbolic link"), std::string::npos);
    EXPECT_TRUE(exchange_test::ScreenShows("HI-WATER.MRK is a link"));
  }
}

TEST_F(TossBoardTest, TextPastTwoGigabytesStopsTheRun) {
  mail_test::WriteBytes(tree.Msgs("GENERAL.IDX"), {});
  mail_test::WriteBytes(tree.Msgs("GENERAL.MTX"), {});
  std::filesystem::resize_file(tree.Msgs("GENERAL.MTX"), 0x7FFFFFF0);  // sparse
  mail_test::WriteBytes(tree.Net("2.MSG"), StoredFile("a", "a line of twenty chars\r"));
  try {
    mail::TossBoard(tree.board, tree.config);
    ADD_FAILURE() << "no run-time error";
  } catch (const dos::RuntimeError& e) {
    EXPECT_EQ(e.Error(), dos::DosError::DiskWriteError);
  }
  EXPECT_EQ(std::filesystem::file_size(tree.Msgs("GENERAL.MTX")), 0x7FFFFFF0u);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), 0u);
}

TEST_F(TossBoardTest, WrapWidthAndSoftReturnFromTheRunSettings) {
  mail::Settings().WrapWidth = 20;
  mail::Settings().SoftWrap141 = true;
  mail_test::WriteBytes(tree.Net("2.MSG"), StoredFile("a", std::string(19, 'a') + " bc\x8d\nd"));
  mail::TossBoard(tree.board, tree.config);
  Bytes text = mail_test::LineBytes(std::string(19, 'a'));
  Append(text, mail_test::LineBytes("bc"));
  Append(text, mail_test::LineBytes("d"));
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.MTX"), text);
}

}  // namespace

namespace {

// The messages of the board, by the sender's name (the file name here).
std::vector<std::string> Senders(const Tree& tree) {
  const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
  std::vector<std::string> senders;
  for (std::size_t n = 0; n < index.size() / RecordSize; ++n) senders.push_back(TextAt(Record(index, n), 41));
  return senders;
}

// TOSS of three files with the k-th I/O operation failing, for every k, then
// a toss without failures: the base always holds whole messages in order,
// the mark never passes a file that is neither in the base nor set aside,
// and after the second toss every file is in the board exactly once or was
// set aside (a failed read of it is a damaged file).
TEST(TossBoardFaults, EveryFailureThenARerunTakesEachFileExactlyOnce) {
  bool finished = false;
  std::uint64_t k = 0;
  while (!finished && ++k < 400) {
    Tree tree;
    for (int n = 2; n <= 4; ++n) {
      const std::string name = std::to_string(n) + ".MSG";
      mail_test::WriteBytes(tree.Net(name), StoredFile(name, "Text " + name + "\r"));
    }
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    try {
      mail::TossBoard(tree.board, tree.config);
    } catch (const dos::RuntimeError&) {
    }
    finished = dos::testing::OperationCount() < k;  // the run ended before its k-th operation
    dos::testing::ResetFaults();
    auto dealt_with = [&](int n, const std::vector<std::string>& senders) {
      const std::string name = std::to_string(n) + ".MSG";
      const auto in_base = std::count(senders.begin(), senders.end(), name);
      const bool set_aside = tree.Find("NET", std::to_string(n) + ".BAD") != "";
      return in_base + (set_aside ? 1 : 0);
    };
    for (int pass = 0; pass < 2; ++pass) {
      const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
      const Bytes text = tree.Read("MSGS", "GENERAL.MTX");
      ASSERT_EQ(index.size() % RecordSize, 0u) << "k=" << k;
      const std::vector<std::string> senders = Senders(tree);
      EXPECT_TRUE(std::is_sorted(senders.begin(), senders.end())) << "k=" << k;
      for (std::size_t i = 0; i < senders.size(); ++i) {
        const Bytes r = Record(index, i);
        const std::size_t offset = mail_test::Get32(r, 0);
        const Bytes line = mail_test::LineBytes("Text " + senders[i]);
        ASSERT_EQ(mail_test::Get32(r, 4), line.size()) << "k=" << k;
        ASSERT_LE(offset + line.size(), text.size()) << "k=" << k;
        EXPECT_EQ(Bytes(text.begin() + static_cast<std::ptrdiff_t>(offset),
                        text.begin() + static_cast<std::ptrdiff_t>(offset + line.size())), line);
      }
      const int mark = tree.Mark() == 0xFFFF ? 1 : tree.Mark();
      for (int n = 2; n <= 4; ++n) {
        const auto times = dealt_with(n, senders);
        EXPECT_LE(times, 1) << "k=" << k << " file " << n;
        if (n <= mark || pass == 1) {
          EXPECT_EQ(times, 1) << "k=" << k << " pass " << pass << " file " << n;
        }
      }
      if (pass == 0) mail::TossBoard(tree.board, tree.config);
    }
    // The mark ends at the highest stored message file left (a file set
    // aside is one no more).
    int highest = 1;
    for (int n = 2; n <= 4; ++n) {
      if (tree.Find("NET", std::to_string(n) + ".MSG") != "") highest = n;
    }
    EXPECT_EQ(tree.Mark(), highest) << "k=" << k;
    EXPECT_EQ(tree.Find("NET", "HI-WATER.MR$"), "") << "k=" << k;
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 10u) << "every operation of the run was failed once";
}

// A stop between a message's index record and the mark: the board's last
// message is exactly what the next file above the mark gives, so it is
// counted as tossed and not stored again. Another message of the same
// sender and subject but other text is no such message.
TEST(TossBoardReplay, AMessageStoredBeforeTheMarkMovedIsNotStoredAgain) {
  const struct {
    const char* what;
    std::string stored_text;  // the text of the file whose message the board holds
    std::size_t records;      // after the toss
  } cases[] = {
      {"the same message", "One\rTwo\r", 2},
      {"another text", "One\rTwo!\r", 3},
      {"a text that goes on", "One\rTwo\rThree\r", 3},
  };
  for (const auto& c : cases) {
    Tree tree;
    mail_test::WriteBytes(tree.Net("2.MSG"), StoredFile("a", c.stored_text));
    mail::TossBoard(tree.board, tree.config);
    mail_test::WriteBytes(tree.Net("3.MSG"), StoredFile("b", "x\r"));
    mail_test::WriteBytes(tree.Net("2.MSG"), StoredFile("a", "One\rTwo\r"));
    // As if the run had stopped before the mark passed 2.MSG and before
    // the board's record took it.
    mail_test::WriteBytes(tree.Find("NET", "HI-WATER.MRK"), {0x01, 0x00});
    std::filesystem::remove(tree.Find("MSGS", "GENERAL.DUP"));
    mail::State() = {};
    mail::TossBoard(tree.board, tree.config);
    EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), c.records * RecordSize) << c.what;
    EXPECT_EQ(mail::State().DoneCount, 2) << c.what;
    EXPECT_EQ(tree.Mark(), 3) << c.what;
  }
}

}  // namespace

namespace {

// A stop signal kept for the next safe point (SIGTERM from cron, Ctrl-C)
// ends the board before the next file: nothing more is tossed, the mark
// stays where it was, and the run is marked aborted for its summary.
TEST(TossBoardStop, AKeptStopSignalEndsTheBoardBeforeTheNextFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Tree tree;
        for (int n = 2; n <= 4; ++n) {
          const std::string name = std::to_string(n) + ".MSG";
          mail_test::WriteBytes(tree.Net(name), StoredFile(name, "x\r"));
        }
        console::host::InstallSignalHandlers();
        console::DeferStopSignals();
        std::raise(SIGTERM);
        mail::TossBoard(tree.board, tree.config);
        const bool stopped = console::StopSignal() == SIGTERM && mail::State().AbortRequested &&
                             tree.Read("MSGS", "GENERAL.IDX").empty() && tree.Mark() == 1 &&
                             !exchange_test::ScreenShows("Tossing Complete");
        std::exit(stopped ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The board's record of exchanged messages: a message the network delivers
// twice (the same bytes under another number, or the same MSGID with other
// bytes) is stored once, and the skipped copies are counted on a row.
TEST(TossBoardDuplicates, AMessageDeliveredTwiceIsStoredOnce) {
  const struct {
    const char* what;
    Bytes first;
    Bytes again;
    std::vector<std::string> stored;
  } cases[] = {
      {"the same bytes", StoredFile("a", "Hello\r"), StoredFile("a", "Hello\r"), {"a"}},
      {"the same MSGID, other bytes", StoredFile("a", "\x01MSGID: 2:200/1 77\rHello\r"),
       StoredFile("b", "\x01MSGID: 2:200/1 77\rHello again\r"), {"a"}},
      {"the same MSGID in lower case", StoredFile("a", "\x01MSGID: 2:200/1 77\rHello\r"),
       StoredFile("b", "\x01msgid: 2:200/1 77\rHi\r"), {"a"}},
      {"another MSGID", StoredFile("a", "\x01MSGID: 2:200/1 77\rHello\r"),
       StoredFile("b", "\x01MSGID: 2:200/1 78\rHello\r"), {"a", "b"}},
  };
  for (const auto& c : cases) {
    Tree tree;
    mail_test::WriteBytes(tree.Net("2.MSG"), c.first);
    mail::TossBoard(tree.board, tree.config);
    mail_test::WriteBytes(tree.Net("9.MSG"), c.again);
    mail::State() = {};
    mail::TossBoard(tree.board, tree.config);
    EXPECT_EQ(Senders(tree), c.stored) << c.what;
    EXPECT_EQ(exchange_test::ScreenShows(" 1 duplicate skipped"), c.stored.size() == 1) << c.what;
    EXPECT_EQ(tree.Mark(), 9) << c.what;
    EXPECT_EQ(mail::State().ExitStatus, 0) << c.what;
  }
}

// A mark set back to 1 by hand beside 2,000 files already taken in: none is
// taken again; 10 new files among them are taken, exactly those.
TEST(TossBoardDuplicates, AMarkSetBackByHandTakesOnlyTheNewFiles) {
  Tree tree;
  for (int n = 2; n <= 2001; ++n) {
    mail_test::WriteBytes(tree.Net(std::to_string(n) + ".MSG"), StoredFile("Old " + std::to_string(n), "x\r"));
  }
  mail::TossBoard(tree.board, tree.config);
  ASSERT_EQ(Senders(tree).size(), 2000u);
  tree.SetMark(1);
  mail::State() = {};
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(Senders(tree).size(), 2000u);
  EXPECT_TRUE(exchange_test::ScreenShows(" 2000 duplicates skipped"));
  EXPECT_EQ(tree.Mark(), 2001);

  tree.SetMark(1);
  std::vector<std::string> fresh;
  for (int n = 3000; n < 3010; ++n) {
    fresh.push_back("New " + std::to_string(n));
    mail_test::WriteBytes(tree.Net(std::to_string(n) + ".MSG"), StoredFile(fresh.back(), "new\r"));
  }
  mail::State() = {};
  mail::TossBoard(tree.board, tree.config);
  const std::vector<std::string> senders = Senders(tree);
  ASSERT_EQ(senders.size(), 2010u);
  EXPECT_EQ(std::vector<std::string>(senders.begin() + 2000, senders.end()), fresh);
  EXPECT_EQ(mail::State().DoneCount, 10);
}

// SCAN's own files are in the record: with the mark damaged, TOSS never
// takes them for new mail, and takes the one inbound file.
TEST(TossBoardDuplicates, ScannedFilesAreNeverTakenForNewMailWhenTheMarkIsDamaged) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("2.MSG"), StoredFile("In 2", "x\r"));
  mail::TossBoard(tree.board, tree.config);
  // A caller's message, for SCAN to write out.
  Bytes index = tree.Read("MSGS", "GENERAL.IDX");
  Bytes text = tree.Read("MSGS", "GENERAL.MTX");
  const Bytes line = mail_test::LineBytes("Local text");
  Append(index, mail_test::IndexRecordBytes(static_cast<std::uint32_t>(text.size()),
                                            static_cast<std::uint32_t>(line.size()), 0, "Local"));
  Append(text, line);
  mail_test::WriteBytes(tree.Find("MSGS", "GENERAL.IDX"), index);
  mail_test::WriteBytes(tree.Find("MSGS", "GENERAL.MTX"), text);
  mail::ScanBoard(tree.board, tree.config);
  ASSERT_EQ(tree.NetFiles(), (std::vector<std::string>{"2.MSG", "3.msg"}));
  mail_test::WriteBytes(tree.Net("4.MSG"), StoredFile("In 4", "y\r"));
  mail_test::WriteBytes(tree.Find("NET", "HI-WATER.MRK"), Bytes(800, 'x'));
  mail::State() = {};
  mail::TossBoard(tree.board, tree.config);
  EXPECT_EQ(Senders(tree), (std::vector<std::string>{"In 2", "Sysop", "In 4"}));
  EXPECT_TRUE(exchange_test::ScreenShows("HI-WATER.MRK is damaged"));
  EXPECT_EQ(mail::State().ExitStatus, 1);
  EXPECT_EQ(tree.Read("NET", "HI-WATER.MRK"), (Bytes{0x04, 0x00}));
}

}  // namespace

namespace {

// A power cut at host operation k of a TOSS of 300 files (three batches):
// every combination of the files written since their last sync losing all
// those writes, then a TOSS again: every message is in the board exactly
// once, in number order, and the mark is at the last file.
TEST(TossBoardPowerCut, ACutAtAnyInstantLosesAndDoublesNothing) {
  constexpr int Files = 300;
  std::vector<std::string> expected;
  auto fill = [&](const Tree& tree) {
    for (int n = 2; n < 2 + Files; ++n) {
      mail_test::WriteBytes(tree.Net(std::to_string(n) + ".MSG"), StoredFile("From " + std::to_string(n), "Text\r"));
    }
  };
  for (int n = 2; n < 2 + Files; ++n) expected.push_back("From " + std::to_string(n));
  mail::testing::SetTossBatch(128);
  std::uint64_t operations = 0;
  {
    Tree tree;
    fill(tree);
    dos::testing::FailOperation(0, dos::DosError::None);
    mail::TossBoard(tree.board, tree.config);
    operations = dos::testing::OperationCount();
    dos::testing::ResetFaults();
    ASSERT_EQ(Senders(tree), expected);
  }
  int cuts = 0;
  for (std::uint64_t k = 1; k <= operations; k += operations / 47 + 1) {
    Tree cut;
    fill(cut);
    const std::string journal = cut.Msgs("journal");
    const int status = exchange_test::RunUntilPowerCut(k, journal, [&] { mail::TossBoard(cut.board, cut.config); });
    ASSERT_NE(status, -1) << "cut at " << k;
    if (status == exchange_test::FinishedBeforeCut) continue;
    ASSERT_EQ(status, 0) << "cut at " << k;
    const std::vector<exchange_test::Unsynced> unsynced = exchange_test::ReadPowerCutJournal(journal);
    std::filesystem::remove(journal);
    ++cuts;
    for (unsigned lost = 0; lost < (1u << unsynced.size()); ++lost) {
      Tree after;
      for (const char* dir : {"NET", "MSGS"}) {
        std::filesystem::remove_all(after.Net("").substr(0, after.Net("").size() - 4) + dir);
        std::filesystem::copy(cut.Net("").substr(0, cut.Net("").size() - 4) + dir,
                              after.Net("").substr(0, after.Net("").size() - 4) + dir,
                              std::filesystem::copy_options::recursive);
      }
      for (std::size_t i = 0; i < unsynced.size(); ++i) {
        if ((lost & (1u << i)) == 0) continue;
        const std::string from = cut.Net("").substr(0, cut.Net("").size() - 4);
        ASSERT_EQ(unsynced[i].path.rfind(from, 0), 0u) << unsynced[i].path;
        const std::string path = after.Net("").substr(0, after.Net("").size() - 4) + unsynced[i].path.substr(from.size());
        if (std::filesystem::exists(path)) mail_test::WriteBytes(path, unsynced[i].bytes);
      }
      mail::State() = {};
      mail::TossBoard(after.board, after.config);
      EXPECT_EQ(Senders(after), expected) << "cut at " << k << " of " << operations << ", lost " << lost;
      // Each message's text is in the text file, whole.
      const Bytes index = after.Read("MSGS", "GENERAL.IDX");
      const Bytes text = after.Read("MSGS", "GENERAL.MTX");
      const Bytes line = mail_test::LineBytes("Text");
      for (std::size_t n = 0; n < index.size() / RecordSize; ++n) {
        const Bytes record = Record(index, n);
        const std::size_t offset = record[0] | record[1] << 8 | record[2] << 16;
        ASSERT_TRUE(offset + line.size() <= text.size() &&
                    std::equal(line.begin(), line.end(), text.begin() + static_cast<std::ptrdiff_t>(offset)))
            << "message " << n + 1 << " after a cut at " << k << ", lost " << lost;
      }
      EXPECT_EQ(after.Mark(), 1 + Files) << "cut at " << k << ", lost " << lost;
    }
  }
  EXPECT_GT(cuts, 40);
  mail::testing::SetTossBatch(2048);
}

}  // namespace
