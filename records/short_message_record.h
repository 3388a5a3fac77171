// SHORTMSG.DAT: the short message the BBS shows at log-on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// The message text (string[160]) and a number after it, in Image.
struct ShortMessageRecord {
  static constexpr std::size_t Size = 163;

  std::string Text;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static ShortMessageRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// "Quillarine BBS System Initialized On <date> At <time>." with the number 1.
ShortMessageRecord DefaultShortMessage(std::string_view date_text, std::string_view time_text);

}  // namespace records
