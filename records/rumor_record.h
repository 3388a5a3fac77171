// RUMOR.DAT: rumours that callers leave.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// One rumour; its text may hold "|nn" colour codes.
struct RumorRecord {
  static constexpr std::size_t Size = 145;

  std::string Title;   // string[20] at 0
  std::string Author;  // string[36] at 21
  std::string Date;    // string[8] at 58, MM/DD/YY
  std::string Text;    // string[75] at 67

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static RumorRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's rumour, dated `date_text`.
RumorRecord DefaultRumorRecord(std::string_view date_text);

}  // namespace records
