// MACRO.LST: four macro texts per record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// One record of four string[240] macro texts.
struct MacroRecord {
  static constexpr std::size_t Size = 964;

  std::array<std::string, 4> Macros;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static MacroRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's record: four empty texts, all bytes 0.
MacroRecord DefaultMacroRecord();

}  // namespace records
