#include "mail/toss.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// Which files a mark lets through: numbers are the low 16 bits of the name,
// signed (negative ones never go in), compared with the mark unsigned.
TEST(TossBoardMark, NumbersAgainstTheMark) {
  const struct {
    const char* what;
    std::uint16_t mark;
    std::vector<std::string> files;
    std::vector<std::string> tossed;  // in the order they enter the board
    std::int32_t total;
    std::uint16_t mark_after;
  } cases[] = {
      {"a mark above 32767 is not negative", 40000, {"5.MSG", "40001.MSG"}, {}, 1, 5},
      {"1.MSG is never above a mark of 1", 1, {"0.MSG", "1.MSG", "2.MSG"}, {"2.MSG"}, 1, 2},
      {"a mark of 0 lets 1.MSG in", 0, {"1.MSG"}, {"1.MSG"}, 0, 1},
      {"70000 counts as 4464", 100, {"70000.MSG"}, {"70000.MSG"}, 1, 4464},
      {"65541 counts as 5, not above 5", 5, {"65541.MSG", "6.MSG"}, {"6.MSG"}, 2, 6},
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

TEST_F(TossBoardTest, ShortFileStopsBeforeTheBaseChanges) {
  mail_test::WriteBytes(tree.Msgs("GENERAL.IDX"), Bytes(RecordSize, 0));
  mail_test::WriteBytes(tree.Msgs("GENERAL.MTX"), {});
  mail_test::WriteBytes(tree.Net("2.MSG"), Bytes(100, 'x'));
  try {
    mail::TossBoard(tree.board, tree.config);
    ADD_FAILURE() << "no run-time error";
  } catch (const dos::RuntimeError& e) {
    EXPECT_EQ(e.Error(), dos::DosError::DiskReadError);
  }
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX").size(), RecordSize);
  EXPECT_EQ(tree.Mark(), 1);  // the next run tries again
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

// TOSS of three files with the k-th I/O operation failing, for every k: the
// base always holds whole messages, in order, and the mark moves only when
// all of them are in.
TEST(TossBoardFaults, EveryFailureLeavesWholeMessagesInOrder) {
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
      finished = true;
    } catch (const dos::RuntimeError&) {
    }
    dos::testing::ResetFaults();
    const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
    const Bytes text = tree.Read("MSGS", "GENERAL.MTX");
    ASSERT_EQ(index.size() % RecordSize, 0u) << "k=" << k;
    const std::size_t count = index.size() / RecordSize;
    for (std::size_t i = 0; i < count; ++i) {
      const Bytes r = Record(index, i);
      const std::string name = std::to_string(i + 2) + ".MSG";
      EXPECT_EQ(TextAt(r, 41), name) << "k=" << k;
      const std::size_t offset = mail_test::Get32(r, 0);
      const Bytes line = mail_test::LineBytes("Text " + name);
      ASSERT_LE(offset + line.size(), text.size()) << "k=" << k;
      EXPECT_EQ(Bytes(text.begin() + static_cast<std::ptrdiff_t>(offset),
                      text.begin() + static_cast<std::ptrdiff_t>(offset + line.size())), line);
    }
    if (finished) {
      EXPECT_EQ(count, 3u);
      EXPECT_EQ(tree.Mark(), 4);
    } else {
      EXPECT_TRUE(tree.Mark() == 1 || tree.Mark() == 0xFFFF || count == 3) << "k=" << k;
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 10u) << "every operation of the run was failed once";
}

}  // namespace
