#include "mail/message_codec.h"

#include <algorithm>

#include "records/codec.h"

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

using records::GetI32, records::GetString, records::GetU16;
using records::PutI32, records::PutU16, records::UpdateString;

PackedStamp GetStamp(Bytes bytes, std::size_t at) {
  PackedStamp stamp{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), stamp.size(), stamp.begin());
  return stamp;
}

void PutStamp(Image& image, std::size_t at, const PackedStamp& stamp) {
  std::copy(stamp.begin(), stamp.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

MessageIndexRecord DecodeIndexRecord(Bytes bytes) {
  MessageIndexRecord r;
  std::copy(bytes.begin(), bytes.end(), r.Image.begin());
  r.TextOffset = GetI32(bytes, at::TextOffset);
  r.TextLength = GetI32(bytes, at::TextLength);
  r.Flags = GetU16(bytes, at::Flags);
  r.Attribute = GetU16(bytes, at::Attribute);
  r.Cost = GetU16(bytes, at::Cost);
  r.Reserved14 = bytes[at::Reserved14];
  r.ReplyTo = GetU16(bytes, at::ReplyTo);
  r.NextReply = GetU16(bytes, at::NextReply);
  r.TimesRead = GetU16(bytes, at::TimesRead);
  r.StoredStamp = GetStamp(bytes, at::StoredStamp);
  r.WrittenStamp = GetStamp(bytes, at::WrittenStamp);
  r.OrigZone = GetU16(bytes, at::OrigZone);
  r.OrigNet = GetU16(bytes, at::OrigNet);
  r.OrigNode = GetU16(bytes, at::OrigNode);
  r.OrigPoint = GetU16(bytes, at::OrigPoint);
  r.FromName = GetString(bytes, at::FromName, 30);
  r.UserNote = GetString(bytes, at::UserNote, 25);
  r.DestZone = GetU16(bytes, at::DestZone);
  r.DestNet = GetU16(bytes, at::DestNet);
  r.DestNode = GetU16(bytes, at::DestNode);
  r.DestPoint = GetU16(bytes, at::DestPoint);
  r.ToName = GetString(bytes, at::ToName, 30);
  r.Subject = GetString(bytes, at::Subject, 72);
  std::copy_n(bytes.begin() + at::Reserved210, r.Reserved210.size(), r.Reserved210.begin());
  return r;
}

Image EncodeIndexRecord(const MessageIndexRecord& r) {
  Image image = r.Image;
  PutI32(image, at::TextOffset, r.TextOffset);
  PutI32(image, at::TextLength, r.TextLength);
  PutU16(image, at::Flags, r.Flags);
  PutU16(image, at::Attribute, r.Attribute);
  PutU16(image, at::Cost, r.Cost);
  image[at::Reserved14] = r.Reserved14;
  PutU16(image, at::ReplyTo, r.ReplyTo);
  PutU16(image, at::NextReply, r.NextReply);
  PutU16(image, at::TimesRead, r.TimesRead);
  PutStamp(image, at::StoredStamp, r.StoredStamp);
  PutStamp(image, at::WrittenStamp, r.WrittenStamp);
  PutU16(image, at::OrigZone, r.OrigZone);
  PutU16(image, at::OrigNet, r.OrigNet);
  PutU16(image, at::OrigNode, r.OrigNode);
  PutU16(image, at::OrigPoint, r.OrigPoint);
  UpdateString(image, at::FromName, 30, r.FromName);
  UpdateString(image, at::UserNote, 25, r.UserNote);
  PutU16(image, at::DestZone, r.DestZone);
  PutU16(image, at::DestNet, r.DestNet);
  PutU16(image, at::DestNode, r.DestNode);
  PutU16(image, at::DestPoint, r.DestPoint);
  UpdateString(image, at::ToName, 30, r.ToName);
  UpdateString(image, at::Subject, 72, r.Subject);
  std::copy(r.Reserved210.begin(), r.Reserved210.end(), image.begin() + at::Reserved210);
  return image;
}

}  // namespace mail::detail
