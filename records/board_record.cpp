#include "records/board_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t DescriptionOffset = 0;
constexpr std::size_t BaseNameOffset = 41;
constexpr std::size_t BaseNameWidth = BoardRecord::BaseNameWidth;
constexpr std::size_t NetMailPathOffset = 54;
constexpr std::size_t MaxMessagesOffset = 158;
constexpr std::size_t NetTypeOffset = 188;
constexpr std::size_t TearColorOffset = 243;
constexpr std::size_t OriginColorOffset = 244;
constexpr std::size_t SendUserNoteOffset = 255;

static_assert(BaseNameOffset + BaseNameWidth + 1 + 4 == NetMailPathOffset);

// The defaults both boards share; every byte not named here stays 0.
constexpr FieldDefault CommonDefaults[] = {
    DefaultText(116, 20, "vv"),
    DefaultText(137, 20, "%"),
    DefaultWord(158, 100),   // MaxMessages
    DefaultWord(182, 3936),  // 0F60 hex
    DefaultText(190, 50, "Quillarine BBS (201-123-4567)"),
    DefaultByte(241, 5),
    DefaultByte(242, 1),
    DefaultByte(243, 9),     // TearColor
    DefaultByte(244, 5),     // OriginColor
    DefaultByte(255, 1),     // SendUserNote
    DefaultWord(256, 300),
};

constexpr FieldDefault Board1Defaults[] = {
    DefaultText(0, 40, "Private E-Mail"),
    DefaultText(41, 8, "PRIVATE"),
    DefaultText(95, 20, "C0"),
    DefaultWord(188, 0),  // NetType: local board
    DefaultByte(254, 0),
};

constexpr FieldDefault Board2Defaults[] = {
    DefaultText(0, 40, "General Messages"),
    DefaultText(41, 8, "GENERAL"),
    DefaultText(95, 20, "C1"),
    DefaultWord(188, 1),  // NetType: networked board
    DefaultByte(254, 1),
};

BoardRecord BuildBoard(std::span<const FieldDefault> own_defaults) {
  std::array<std::uint8_t, BoardRecord::Size> image{};
  ApplyDefaults(image, CommonDefaults);
  ApplyDefaults(image, own_defaults);
  return BoardRecord::Decode(image);
}

}  // namespace

BoardRecord BoardRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "BOARDS.DAT record");
  BoardRecord board;
  std::copy(bytes.begin(), bytes.end(), board.Image.begin());
  board.Description = GetString(bytes, DescriptionOffset, DescriptionWidth);
  board.BaseName = GetString(bytes, BaseNameOffset, BaseNameWidth);
  board.NetMailPath = GetString(bytes, NetMailPathOffset, NetMailPathWidth);
  board.MaxMessages = GetU16(bytes, MaxMessagesOffset);
  board.NetType = GetU16(bytes, NetTypeOffset);
  board.TearColor = GetU8(bytes, TearColorOffset);
  board.OriginColor = GetU8(bytes, OriginColorOffset);
  board.SendUserNote = GetU8(bytes, SendUserNoteOffset);
  return board;
}

std::array<std::uint8_t, BoardRecord::Size> BoardRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, DescriptionOffset, DescriptionWidth, Description);
  UpdateString(bytes, BaseNameOffset, BaseNameWidth, BaseName);
  UpdateString(bytes, NetMailPathOffset, NetMailPathWidth, NetMailPath);
  PutU16(bytes, MaxMessagesOffset, MaxMessages);
  PutU16(bytes, NetTypeOffset, NetType);
  PutU8(bytes, TearColorOffset, TearColor);
  PutU8(bytes, OriginColorOffset, OriginColor);
  PutU8(bytes, SendUserNoteOffset, SendUserNote);
  return bytes;
}

std::array<BoardRecord, 2> DefaultBoards() { return {BuildBoard(Board1Defaults), BuildBoard(Board2Defaults)}; }

}  // namespace records
