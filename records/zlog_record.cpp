#include "records/zlog_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t DateOffset = 0;
constexpr std::size_t DateWidth = 8;

// The date text, then 5 and 9 16-bit numbers and two 32-bit numbers.
static_assert(StringFieldSize(DateWidth) + 2 * 5 + 2 * 9 + 4 + 4 == ZLogRecord::Size);

ZLogRecord DatedRecord(std::string_view date_text) {
  std::array<std::uint8_t, ZLogRecord::Size> image{};
  PutString(image, DateOffset, DateWidth, date_text);
  return ZLogRecord::Decode(image);
}

}  // namespace

ZLogRecord ZLogRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "ZLOG.DAT record");
  ZLogRecord day;
  std::copy(bytes.begin(), bytes.end(), day.Image.begin());
  day.Date = GetString(bytes, DateOffset, DateWidth);
  return day;
}

std::array<std::uint8_t, ZLogRecord::Size> ZLogRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, DateOffset, DateWidth, Date);
  return bytes;
}

std::array<ZLogRecord, 2> DefaultZLogRecords(std::string_view date_text) {
  return {DatedRecord(date_text), DatedRecord("--/--/--")};
}

}  // namespace records
