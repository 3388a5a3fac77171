// LASTCALL.DAT: the most recent callers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// One caller: name and date; the other bytes travel in Image.
struct LastCallerRecord {
  static constexpr std::size_t Size = 83;

  std::string Name;  // string[30] at 0
  std::string Date;  // string[8] at 52, MM/DD/YY

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static LastCallerRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's ten records, dated `date_text`; they differ only in the
// number at 79, 0 in the first and -1 in the nine others.
std::array<LastCallerRecord, 10> DefaultLastCallers(std::string_view date_text);

}  // namespace records
