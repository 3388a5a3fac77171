#include "news/board_append.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dos/clock.h"
#include "dos/error.h"
#include "dos/fault.h"
#include "dos/file.h"
#include "mail/mail_fixture.h"
#include "mail/message_base.h"

namespace {

using mail_test::Bytes;
using mail_test::ReadBytes;
using news::AppendOutcome;
using news::AppendToBoard;

// A BBS tree in one directory: BOARDS.DAT and the board GENERAL with one
// message ("old").
struct Board {
  mail_test::TempDir dir;
  news::BoardFiles files;
  Bytes index;
  Bytes text;

  Board() {
    mail_test::WriteBoards(dir, {{"General", "GENERAL"}});
    std::tie(index, text) = mail_test::WriteBoard(dir, "GENERAL", {{0, {"old"}}});
    files = {dir.Dir() + "BOARDS.DAT", dir.Dir(), "general"};
  }
  Bytes Index() const { return ReadBytes(dir.File("GENERAL.IDX")); }
  Bytes Text() const { return ReadBytes(dir.File("GENERAL.MTX")); }
};

// 18 January 1995, 13:45:30.50: the stamp bytes 01 86 32 6D AF 32.
class AppendTest : public ::testing::Test {
 protected:
  void SetUp() override { dos::SetClockForTesting(dos::DateTime{1995, 1, 18, 3, 13, 45, 30, 50}); }
  void TearDown() override {
    dos::testing::ResetFaults();
    dos::SetClockForTesting(std::nullopt);
  }
};

news::NewBoardMessage Reply() {
  news::NewBoardMessage message;
  message.from_name = "A Caller Whose Name Runs Past Thirty";
  message.subject = "Re: " + std::string(80, 's');
  message.reply_to = 1;
  // A long paragraph, an empty line, a word longer than a line.
  message.lines = {"word " + std::string(70, 'a') + " tail", "", std::string(100, 'w')};
  return message;
}

// The lines Reply() is stored as, 79 characters at most.
const std::vector<std::string> ReplyLines = {"word " + std::string(70, 'a'), "tail", "", std::string(79, 'w'),
                                             std::string(21, 'w')};

Bytes ExpectedRecord(std::uint32_t text_offset, std::uint32_t text_length) {
  Bytes record(248, 0);
  mail_test::Put32(record, 0, text_offset);
  mail_test::Put32(record, 4, text_length);
  mail_test::Put16(record, 15, 1);  // ReplyTo; Flags (8) stay 0: not Sent, not Deleted
  const Bytes stamp = {0x01, 0x86, 0x32, 0x6D, 0xAF, 0x32};
  std::copy(stamp.begin(), stamp.end(), record.begin() + 21);
  std::copy(stamp.begin(), stamp.end(), record.begin() + 27);
  mail_test::PutText(record, 41, "A Caller Whose Name Runs Past ");
  mail_test::PutText(record, 106, "All");
  mail_test::PutText(record, 137, "Re: " + std::string(68, 's'));
  return record;
}

TEST_F(AppendTest, StoresALocalUnsentMessageAfterTheLast) {
  Board board;
  std::int64_t record = -1;
  ASSERT_EQ(AppendToBoard(board.files, Reply(), record), AppendOutcome::Stored);
  EXPECT_EQ(record, 1);

  Bytes lines;
  for (const std::string& line : ReplyLines) {
    const Bytes bytes = mail_test::LineBytes(line);
    lines.insert(lines.end(), bytes.begin(), bytes.end());
  }
  Bytes index = board.index;
  const Bytes expected = ExpectedRecord(static_cast<std::uint32_t>(board.text.size()),
                                        static_cast<std::uint32_t>(lines.size()));
  index.insert(index.end(), expected.begin(), expected.end());
  Bytes text = board.text;
  text.insert(text.end(), lines.begin(), lines.end());
  EXPECT_EQ(board.Index(), index);
  EXPECT_EQ(board.Text(), text);

  // The base code reads the same message back.
  dos::RecordFile index_file;
  index_file.Open(board.dir.Dir() + "GENERAL.IDX", mail::MessageIndexRecord::Size, dos::Access::Read);
  const mail::MessageIndexRecord stored = mail::ReadIndexRecord(index_file, 1);
  index_file.Close();
  EXPECT_EQ(stored.ToName, "All");
  EXPECT_FALSE(mail::TestFlag(stored.Flags, mail::flag::Sent));
  dos::RecordFile text_file;
  text_file.Open(board.dir.Dir() + "GENERAL.MTX", 1, dos::Access::Read);
  text_file.Seek(stored.TextOffset);
  std::vector<std::string> read;
  while (text_file.Position() < stored.TextOffset + stored.TextLength) read.push_back(mail::ReadTextLine(text_file));
  text_file.Close();
  EXPECT_EQ(read, ReplyLines);
}

TEST_F(AppendTest, AnEmptyTextAndAGivenRecipient) {
  Board board;
  news::NewBoardMessage message;
  message.from_name = "Sysop";
  message.to_name = "Jane Doe";
  std::int64_t record = -1;
  ASSERT_EQ(AppendToBoard(board.files, message, record), AppendOutcome::Stored);
  const Bytes index = board.Index();
  ASSERT_EQ(index.size(), 2 * 248u);
  EXPECT_EQ(mail_test::Get32(index, 248), board.text.size());  // TextOffset
  EXPECT_EQ(mail_test::Get32(index, 252), 0u);                 // TextLength
  EXPECT_EQ(index[248 + 106], 8);
  EXPECT_EQ(std::string(index.begin() + 248 + 107, index.begin() + 248 + 115), "Jane Doe");
  EXPECT_EQ(board.Text(), board.text);
}

TEST_F(AppendTest, WhileQuimailHoldsTheLockNothingIsStored) {
  Board board;
  dos::RecordFile quimail;  // another open of BOARDS.DAT, locked as a quimail run locks it
  quimail.Open(board.files.board_list, 258, dos::Access::ReadWrite);
  ASSERT_EQ(quimail.TryLockExclusive(), dos::DosError::None);
  const Bytes list = ReadBytes(board.files.board_list);
  std::int64_t record = -1;
  EXPECT_EQ(AppendToBoard(board.files, Reply(), record), AppendOutcome::Locked);
  EXPECT_EQ(board.Index(), board.index);
  EXPECT_EQ(board.Text(), board.text);
  EXPECT_EQ(ReadBytes(board.files.board_list), list);
  quimail.Close();
  EXPECT_EQ(AppendToBoard(board.files, Reply(), record), AppendOutcome::Stored);
}

TEST_F(AppendTest, AHalfMissingBaseOrABadNameIsRefusedUntouched) {
  Board board;
  std::filesystem::remove(board.dir.File("GENERAL.MTX"));
  std::int64_t record = -1;
  try {
    AppendToBoard(board.files, Reply(), record);
    ADD_FAILURE() << "stored";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.Error(), dos::DosError::FileNotFound);
    EXPECT_NE(error.DosName().find("GENERAL.MTX"), std::string::npos);
  }
  EXPECT_FALSE(mail_test::FileExists(board.dir.File("GENERAL.MTX")));
  EXPECT_EQ(board.Index(), board.index);

  board.files.base_name = "../OUT";
  EXPECT_THROW(AppendToBoard(board.files, Reply(), record), dos::RuntimeError);
}

// With the k-th I/O operation failing, for every k: the board is as it was
// (text that no record points into may follow the old text) or holds the
// whole message, and the next append stores a whole message after it.
TEST_F(AppendTest, AStopAnywhereLeavesTheBoardAsItWasOrWithTheWholeMessage) {
  Bytes lines;
  for (const std::string& line : ReplyLines) {
    const Bytes bytes = mail_test::LineBytes(line);
    lines.insert(lines.end(), bytes.begin(), bytes.end());
  }
  bool finished = false;
  std::uint64_t k = 0;
  while (!finished && ++k < 200) {
    SCOPED_TRACE("k=" + std::to_string(k));
    Board board;
    std::int64_t record = -1;
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    try {
      finished = AppendToBoard(board.files, Reply(), record) == AppendOutcome::Stored;
    } catch (const dos::RuntimeError&) {
    }
    dos::testing::ResetFaults();
    const Bytes index = board.Index();
    const Bytes text = board.Text();
    ASSERT_GE(text.size(), board.text.size());
    EXPECT_TRUE(std::equal(board.text.begin(), board.text.end(), text.begin()));
    Bytes whole = board.index;
    const Bytes expected = ExpectedRecord(static_cast<std::uint32_t>(board.text.size()),
                                          static_cast<std::uint32_t>(lines.size()));
    whole.insert(whole.end(), expected.begin(), expected.end());
    if (index == whole) {
      EXPECT_TRUE(std::equal(lines.begin(), lines.end(), text.begin() + static_cast<std::ptrdiff_t>(board.text.size())));
    } else {
      ASSERT_EQ(index, board.index);
      EXPECT_FALSE(finished);
    }
    // The next post goes after whatever was left.
    ASSERT_EQ(AppendToBoard(board.files, Reply(), record), AppendOutcome::Stored);
    const Bytes after = board.Index();
    EXPECT_EQ(after.size(), index.size() + 248);
    const std::uint32_t offset = mail_test::Get32(after, after.size() - 248);
    EXPECT_EQ(offset, text.size());
    const Bytes last = board.Text();
    EXPECT_EQ(Bytes(last.begin() + offset, last.end()), lines);
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 10u);
}

}  // namespace
