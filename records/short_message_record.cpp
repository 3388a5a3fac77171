#include "records/short_message_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t TextOffset = 0;
constexpr std::size_t TextWidth = 160;
constexpr std::size_t NumberOffset = 161;

static_assert(NumberOffset + 2 == ShortMessageRecord::Size);

}  // namespace

ShortMessageRecord ShortMessageRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "SHORTMSG.DAT record");
  ShortMessageRecord message;
  std::copy(bytes.begin(), bytes.end(), message.Image.begin());
  message.Text = GetString(bytes, TextOffset, TextWidth);
  return message;
}

std::array<std::uint8_t, ShortMessageRecord::Size> ShortMessageRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, TextOffset, TextWidth, Text);
  return bytes;
}

ShortMessageRecord DefaultShortMessage(std::string_view date_text, std::string_view time_text) {
  std::array<std::uint8_t, ShortMessageRecord::Size> image{};
  const std::string text = "Quillarine BBS System Initialized On " + std::string(date_text) + " At " +
                           std::string(time_text) + ".";
  PutString(image, TextOffset, TextWidth, text);
  PutU16(image, NumberOffset, 1);
  return ShortMessageRecord::Decode(image);
}

}  // namespace records
