#include "records/network_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t TextWidth = 60;
constexpr std::size_t TextOffset(std::size_t k) { return StringFieldSize(TextWidth) * k; }

static_assert(TextOffset(4) + 4 == NetworkRecord::Size);

// Every byte not named here stays 0.
constexpr FieldDefault NetworkDefaults[] = {
    DefaultText(0, 60, "Quillarine BBS (201-123-4567)"),
    DefaultByte(244, 1),
    DefaultByte(245, 1),
    DefaultByte(247, 1),
};

}  // namespace

NetworkRecord NetworkRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "NETWORK.DAT record");
  NetworkRecord network;
  std::copy(bytes.begin(), bytes.end(), network.Image.begin());
  for (std::size_t k = 0; k < network.Texts.size(); ++k) {
    network.Texts[k] = GetString(bytes, TextOffset(k), TextWidth);
  }
  return network;
}

std::array<std::uint8_t, NetworkRecord::Size> NetworkRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  for (std::size_t k = 0; k < Texts.size(); ++k) UpdateString(bytes, TextOffset(k), TextWidth, Texts[k]);
  return bytes;
}

NetworkRecord DefaultNetworkRecord() {
  std::array<std::uint8_t, NetworkRecord::Size> image{};
  ApplyDefaults(image, NetworkDefaults);
  return NetworkRecord::Decode(image);
}

}  // namespace records
