// BOARDS.DAT: one record per message board.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// A message board. The named fields are those the mail processor uses;
// every other byte travels unchanged in Image.
struct BoardRecord {
  static constexpr std::size_t Size = 258;
  // The widths of the named texts (string[N]: a length byte and N characters).
  static constexpr std::size_t DescriptionWidth = 40;
  static constexpr std::size_t BaseNameWidth = 8;
  static constexpr std::size_t NetMailPathWidth = 40;

  std::string Description;   // the board's title
  std::string BaseName;      // base name of the board's .IDX/.MTX files
  std::string NetMailPath;   // network mail directory, ends in a backslash when set
  std::uint16_t MaxMessages = 0;
  std::uint16_t NetType = 0;  // 1 marks a networked board
  std::uint8_t TearColor = 0, OriginColor = 0, SendUserNote = 0;

  // The record as read (or as built); Encode starts from it.
  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static BoardRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The two default boards, "Private E-Mail" and "General Messages", in this order.
std::array<BoardRecord, 2> DefaultBoards();

}  // namespace records
