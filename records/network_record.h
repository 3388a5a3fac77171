// NETWORK.DAT: the BBS's network settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// The one record of NETWORK.DAT: four string[60] texts and four flag bytes,
// whose roles the BBS program gives them; all bytes travel in Image.
struct NetworkRecord {
  static constexpr std::size_t Size = 248;

  std::array<std::string, 4> Texts;  // at 0, 61, 122, 183

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static NetworkRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's record: the BBS name line and the flags 1 1 0 1.
NetworkRecord DefaultNetworkRecord();

}  // namespace records
