#include "mail/stored_message.h"

#include <algorithm>
#include <stdexcept>

#include "records/codec.h"

namespace mail {

namespace {

constexpr std::size_t FromOffset = 0;
constexpr std::size_t ToOffset = 36;
constexpr std::size_t SubjectOffset = 72;
constexpr std::size_t DateOffset = 144;
constexpr std::size_t WordsOffset = 164;
constexpr std::size_t WordCount = 13;

static_assert(WordsOffset + 2 * WordCount == StoredMessageHeader::Size);

constexpr std::array<const char*, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The words of the header in file order, as pointers into one header.
template <typename Header>
auto Words(Header& h) {
  return std::array{&h.TimesRead, &h.DestNode,  &h.OrigNode,  &h.Cost,     &h.OrigNet,
                    &h.DestNet,   &h.DestZone,  &h.OrigZone,  &h.DestPoint, &h.OrigPoint,
                    &h.ReplyTo,   &h.Attribute, &h.NextReply};
}

std::string ReadField(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  const auto field = bytes.subspan(offset, width);
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

void PutField(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
              std::string_view text) {
  const std::size_t length = std::min(text.size(), width);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string TwoDigits(unsigned value) { return PadLeft(IntToText(value), '0', 2); }

}  // namespace

StoredMessageHeader StoredMessageHeader::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != Size) throw std::invalid_argument("stored message header must be 190 bytes");
  StoredMessageHeader h;
  h.FromName = ReadField(bytes, FromOffset, NameWidth);
  h.ToName = ReadField(bytes, ToOffset, NameWidth);
  h.Subject = ReadField(bytes, SubjectOffset, SubjectWidth);
  h.DateText = ReadField(bytes, DateOffset, DateWidth);
  std::size_t at = WordsOffset;
  for (std::uint16_t* word : Words(h)) {
    *word = records::GetU16(bytes, at);
    at += 2;
  }
  return h;
}

std::array<std::uint8_t, StoredMessageHeader::Size> StoredMessageHeader::Encode() const {
  std::array<std::uint8_t, Size> bytes{};
  PutField(bytes, FromOffset, NameWidth, FromName);
  PutField(bytes, ToOffset, NameWidth, ToName);
  PutField(bytes, SubjectOffset, SubjectWidth, Subject);
  PutField(bytes, DateOffset, DateWidth, DateText);
  std::size_t at = WordsOffset;
  for (const std::uint16_t* word : Words(*this)) {
    records::PutU16(bytes, at, *word);
    at += 2;
  }
  return bytes;
}

std::string RightPart(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  return std::string(text.substr(text.size() - n));
}

std::string FormatMessageDate(const PackedStamp& stamp) {
  const DateTimeParts parts = UnpackStamp(stamp);
  // A month outside 1..12 cannot come from a date this system packs; it is
  // shown as "???" rather than as some other month.
  const bool month_known = parts.month >= 1 && parts.month <= 12;
  const std::string month = month_known ? MonthNames[parts.month - 1] : "???";
  return TwoDigits(parts.day) + " " + month + " " + RightPart(IntToText(parts.year), 2) + "  " +
         TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
}

}  // namespace mail
