#include "mail/message_codec.h"

#include <algorithm>
#include <string_view>

namespace mail::detail {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Image = std::array<std::uint8_t, MessageIndexRecord::Size>;

// Field offsets of the record.
namespace at {
constexpr std::size_t TextOffset = 0, TextLength = 4, Flags = 8, Attribute = 10, Cost = 12;
constexpr std::size_t Reserved14 = 14, ReplyTo = 15, NextReply = 17, TimesRead = 19;
constexpr std::size_t StoredStamp = 21, WrittenStamp = 27;
constexpr std::size_t OrigZone = 33, OrigNet = 35, OrigNode = 37, OrigPoint = 39;
constexpr std::size_t FromName = 41, UserNote = 72;
constexpr std::size_t DestZone = 98, DestNet = 100, DestNode = 102, DestPoint = 104;
constexpr std::size_t ToName = 106, Subject = 137, Reserved210 = 210;
}  // namespace at

std::uint16_t Get16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::int32_t Get32(Bytes bytes, std::size_t at) {
  const std::uint32_t value = std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
                              (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
  return static_cast<std::int32_t>(value);
}

// string[capacity]: a length byte (taken as at most `capacity`) and the text.
std::string GetText(Bytes bytes, std::size_t at, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(bytes[at], capacity);
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
}

PackedStamp GetStamp(Bytes bytes, std::size_t at) {
  PackedStamp stamp{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), stamp.size(), stamp.begin());
  return stamp;
}

void Put16(Image& image, std::size_t at, std::uint16_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Image& image, std::size_t at, std::int32_t signed_value) {
  const auto value = static_cast<std::uint32_t>(signed_value);
  for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Cuts the text to `capacity`; the bytes behind its length stay as they are.
void PutText(Image& image, std::size_t at, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity);
  image[at] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, image.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

void PutStamp(Image& image, std::size_t at, const PackedStamp& stamp) {
  std::copy(stamp.begin(), stamp.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

MessageIndexRecord DecodeIndexRecord(Bytes bytes) {
  MessageIndexRecord r;
  std::copy(bytes.begin(), bytes.end(), r.Image.begin());
  r.TextOffset = Get32(bytes, at::TextOffset);
  r.TextLength = Get32(bytes, at::TextLength);
  r.Flags = Get16(bytes, at::Flags);
  r.Attribute = Get16(bytes, at::Attribute);
  r.Cost = Get16(bytes, at::Cost);
  r.Reserved14 = bytes[at::Reserved14];
  r.ReplyTo = Get16(bytes, at::ReplyTo);
  r.NextReply = Get16(bytes, at::NextReply);
  r.TimesRead = Get16(bytes, at::TimesRead);
  r.StoredStamp = GetStamp(bytes, at::StoredStamp);
  r.WrittenStamp = GetStamp(bytes, at::WrittenStamp);
  r.OrigZone = Get16(bytes, at::OrigZone);
  r.OrigNet = Get16(bytes, at::OrigNet);
  r.OrigNode = Get16(bytes, at::OrigNode);
  r.OrigPoint = Get16(bytes, at::OrigPoint);
  r.FromName = GetText(bytes, at::FromName, 30);
  r.UserNote = GetText(bytes, at::UserNote, 25);
  r.DestZone = Get16(bytes, at::DestZone);
  r.DestNet = Get16(bytes, at::DestNet);
  r.DestNode = Get16(bytes, at::DestNode);
  r.DestPoint = Get16(bytes, at::DestPoint);
  r.ToName = GetText(bytes, at::ToName, 30);
  r.Subject = GetText(bytes, at::Subject, 72);
  std::copy_n(bytes.begin() + at::Reserved210, r.Reserved210.size(), r.Reserved210.begin());
  return r;
}

Image EncodeIndexRecord(const MessageIndexRecord& r) {
  Image image = r.Image;
  Put32(image, at::TextOffset, r.TextOffset);
  Put32(image, at::TextLength, r.TextLength);
  Put16(image, at::Flags, r.Flags);
  Put16(image, at::Attribute, r.Attribute);
  Put16(image, at::Cost, r.Cost);
  image[at::Reserved14] = r.Reserved14;
  Put16(image, at::ReplyTo, r.ReplyTo);
  Put16(image, at::NextReply, r.NextReply);
  Put16(image, at::TimesRead, r.TimesRead);
  PutStamp(image, at::StoredStamp, r.StoredStamp);
  PutStamp(image, at::WrittenStamp, r.WrittenStamp);
  Put16(image, at::OrigZone, r.OrigZone);
  Put16(image, at::OrigNet, r.OrigNet);
  Put16(image, at::OrigNode, r.OrigNode);
  Put16(image, at::OrigPoint, r.OrigPoint);
  PutText(image, at::FromName, 30, r.FromName);
  PutText(image, at::UserNote, 25, r.UserNote);
  Put16(image, at::DestZone, r.DestZone);
  Put16(image, at::DestNet, r.DestNet);
  Put16(image, at::DestNode, r.DestNode);
  Put16(image, at::DestPoint, r.DestPoint);
  PutText(image, at::ToName, 30, r.ToName);
  PutText(image, at::Subject, 72, r.Subject);
  std::copy(r.Reserved210.begin(), r.Reserved210.end(), image.begin() + at::Reserved210);
  return image;
}

}  // namespace mail::detail
