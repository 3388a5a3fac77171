#include "records/rumor_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t TitleOffset = 0, TitleWidth = 20;
constexpr std::size_t AuthorOffset = 21, AuthorWidth = 36;
constexpr std::size_t DateOffset = 58, DateWidth = 8;
constexpr std::size_t TextOffset = 67, TextWidth = 75;

static_assert(TextOffset + StringFieldSize(TextWidth) + 2 == RumorRecord::Size);

// Every byte not named here stays 0.
constexpr FieldDefault RumorDefaults[] = {
    DefaultText(0, 20, "Quillarine Init!"),
    DefaultText(21, 36, "The Quillarine Team"),
    DefaultText(67, 75, "|01Q|09u|03i|11l|15l|11a|03r|09i|01ne |15- |14Pure Excellence."),
};

}  // namespace

RumorRecord RumorRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "RUMOR.DAT record");
  RumorRecord rumor;
  std::copy(bytes.begin(), bytes.end(), rumor.Image.begin());
  rumor.Title = GetString(bytes, TitleOffset, TitleWidth);
  rumor.Author = GetString(bytes, AuthorOffset, AuthorWidth);
  rumor.Date = GetString(bytes, DateOffset, DateWidth);
  rumor.Text = GetString(bytes, TextOffset, TextWidth);
  return rumor;
}

std::array<std::uint8_t, RumorRecord::Size> RumorRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, TitleOffset, TitleWidth, Title);
  UpdateString(bytes, AuthorOffset, AuthorWidth, Author);
  UpdateString(bytes, DateOffset, DateWidth, Date);
  UpdateString(bytes, TextOffset, TextWidth, Text);
  return bytes;
}

RumorRecord DefaultRumorRecord(std::string_view date_text) {
  std::array<std::uint8_t, RumorRecord::Size> image{};
  ApplyDefaults(image, RumorDefaults);
  PutString(image, DateOffset, DateWidth, date_text);
  return RumorRecord::Decode(image);
}

}  // namespace records
