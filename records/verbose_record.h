// VERBOSE.DAT: texts the BBS shows callers at log-on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// Four string[80] texts; the 486 bytes behind them travel in Image.
struct VerboseRecord {
  static constexpr std::size_t Size = 810;

  std::array<std::string, 4> Texts;  // at 0, 81, 162, 243

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static VerboseRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's record: empty texts, all bytes 0.
VerboseRecord DefaultVerboseRecord();

}  // namespace records
