// ZLOG.DAT: the daily usage log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// One day of the log: its date text (MM/DD/YY) and counters.
struct ZLogRecord {
  static constexpr std::size_t Size = 45;

  std::string Date;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static ZLogRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's two records: today (`date_text`) and "--/--/--", all counters 0.
std::array<ZLogRecord, 2> DefaultZLogRecords(std::string_view date_text);

}  // namespace records
