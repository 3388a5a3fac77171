#include "records/last_caller_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t NameOffset = 0;
constexpr std::size_t NameWidth = 30;
constexpr std::size_t DateOffset = 52;
constexpr std::size_t DateWidth = 8;
constexpr std::size_t NumberOffset = 79;

static_assert(NumberOffset + 4 == LastCallerRecord::Size);

// Every byte not named here stays 0.
constexpr FieldDefault CallerDefaults[] = {
    DefaultText(0, 30, "The Quillarine Team"),
    DefaultText(31, 20, "38400"),
    DefaultText(61, 5, "00:00"),
    DefaultText(67, 5, "00:00"),
    DefaultText(73, 3, "0"),
    DefaultByte(78, 1),
};

}  // namespace

LastCallerRecord LastCallerRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "LASTCALL.DAT record");
  LastCallerRecord caller;
  std::copy(bytes.begin(), bytes.end(), caller.Image.begin());
  caller.Name = GetString(bytes, NameOffset, NameWidth);
  caller.Date = GetString(bytes, DateOffset, DateWidth);
  return caller;
}

std::array<std::uint8_t, LastCallerRecord::Size> LastCallerRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, NameOffset, NameWidth, Name);
  UpdateString(bytes, DateOffset, DateWidth, Date);
  return bytes;
}

std::array<LastCallerRecord, 10> DefaultLastCallers(std::string_view date_text) {
  std::array<std::uint8_t, LastCallerRecord::Size> image{};
  ApplyDefaults(image, CallerDefaults);
  PutString(image, DateOffset, DateWidth, date_text);
  std::array<LastCallerRecord, 10> callers;
  callers[0] = LastCallerRecord::Decode(image);
  PutI32(image, NumberOffset, -1);
  for (std::size_t k = 1; k < callers.size(); ++k) callers[k] = LastCallerRecord::Decode(image);
  return callers;
}

}  // namespace records
