#include "records/event_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t TitleOffset = 1;
constexpr std::size_t TitleWidth = 30;
constexpr std::size_t FileNameOffset = 33;
constexpr std::size_t FileNameWidth = 20;

// Every byte not named here stays 0.
constexpr FieldDefault EventDefaults[] = {
    DefaultText(1, 30, "Nightly Events"),
    DefaultByte(32, 68),  // the letter D
    DefaultText(33, 20, "night.bat"),
    DefaultWord(54, 1),
    DefaultWord(56, 241),
    DefaultByte(58, 1),
    DefaultWord(59, 1),
    DefaultByte(61, 127),  // bits 0 to 6
};

}  // namespace

EventRecord EventRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "EVENTS.DAT record");
  EventRecord event;
  std::copy(bytes.begin(), bytes.end(), event.Image.begin());
  event.Title = GetString(bytes, TitleOffset, TitleWidth);
  event.FileName = GetString(bytes, FileNameOffset, FileNameWidth);
  return event;
}

std::array<std::uint8_t, EventRecord::Size> EventRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, TitleOffset, TitleWidth, Title);
  UpdateString(bytes, FileNameOffset, FileNameWidth, FileName);
  return bytes;
}

EventRecord DefaultEventRecord() {
  std::array<std::uint8_t, EventRecord::Size> image{};
  ApplyDefaults(image, EventDefaults);
  return EventRecord::Decode(image);
}

}  // namespace records
