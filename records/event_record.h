// EVENTS.DAT: the BBS's scheduled events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// One event: a title and the batch file it runs; the schedule bytes travel in Image.
struct EventRecord {
  static constexpr std::size_t Size = 65;

  std::string Title;     // string[30] at 1
  std::string FileName;  // string[20] at 33

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static EventRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's event, "Nightly Events" running night.bat.
EventRecord DefaultEventRecord();

}  // namespace records
