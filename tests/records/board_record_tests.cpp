#include "records/board_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/golden_files.h"

namespace {

using records::BoardRecord;

static_assert(BoardRecord::Size == 258);

std::vector<std::uint8_t> Bytes(const BoardRecord& board) {
  const auto encoded = board.Encode();
  return {encoded.begin(), encoded.end()};
}

TEST(BoardRecordTests, DefaultBoardsMatchTheLayoutTable) {
  const auto boards = records::DefaultBoards();
  const auto built = golden::Join({Bytes(boards[0]), Bytes(boards[1])});
  EXPECT_EQ(golden::FirstDifference(built, golden::BoardsFile()), -1);
  EXPECT_EQ(boards[0].Description, "Private E-Mail");
  EXPECT_EQ(boards[0].NetType, 0);
  EXPECT_EQ(boards[1].NetType, 1);
  EXPECT_EQ(boards[1].MaxMessages, 100);
  EXPECT_EQ(boards[1].TearColor, 9);
  EXPECT_EQ(boards[1].OriginColor, 5);
  EXPECT_EQ(boards[1].SendUserNote, 1);
  EXPECT_EQ(boards[1].NetMailPath, "");
}

TEST(BoardRecordTests, DecodeReadsEachNamedFieldAtItsOffset) {
  golden::Image image(258);
  image.Text(0, "Desc").Text(41, "BASE").Text(54, "C:\\NET\\").Word(158, 0x1234).Word(188, 0x0201);
  image.Byte(243, 7).Byte(244, 8).Byte(255, 2).Byte(90, 0xAA);  // a byte behind NetMailPath's length
  const BoardRecord board = BoardRecord::Decode(image.Bytes());
  EXPECT_EQ(board.Description, "Desc");
  EXPECT_EQ(board.BaseName, "BASE");
  EXPECT_EQ(board.NetMailPath, "C:\\NET\\");
  EXPECT_EQ(board.MaxMessages, 0x1234);
  EXPECT_EQ(board.NetType, 0x0201);
  EXPECT_EQ(board.TearColor, 7);
  EXPECT_EQ(board.OriginColor, 8);
  EXPECT_EQ(board.SendUserNote, 2);
  EXPECT_EQ(Bytes(board), image.Bytes());
}

TEST(BoardRecordTests, EncodeWritesChangedFieldsOverTheImage) {
  BoardRecord board = records::DefaultBoards()[0];
  board.NetMailPath = "C:\\BBS\\NET\\";
  board.NetType = 1;
  board.BaseName = "TOOLONGNAME";
  const auto bytes = board.Encode();
  EXPECT_EQ(bytes[54], 11);
  EXPECT_EQ(bytes[65], '\\');
  EXPECT_EQ(bytes[188], 1);
  EXPECT_EQ(bytes[189], 0);
  EXPECT_EQ(bytes[41], 8);
  EXPECT_EQ(bytes[49], 'N');  // cut to eight characters: TOOLONGN
  EXPECT_EQ(bytes[50], 0);
}

}  // namespace
