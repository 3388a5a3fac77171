// LOTTERY.DAT: the lottery's high-score table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// Ten string[255] score lines at 16 + 256 * (i - 1); the numbers around
// them travel in Image.
struct LotteryRecord {
  static constexpr std::size_t Size = 2580;

  std::array<std::string, 10> ScoreLines;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static LotteryRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// Ten lines "Nobody!", 28 spaces, "0 Points", 7 spaces and `date_text`.
LotteryRecord DefaultLotteryRecord(std::string_view date_text);

}  // namespace records
