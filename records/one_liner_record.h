// ONELINER.DAT: the one-line wall callers write on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// Sixteen string[255] lines at 256 * (i - 1).
struct OneLinerRecord {
  static constexpr std::size_t Size = 4096;

  std::array<std::string, 16> Lines;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static OneLinerRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The slogan, then fifteen lines "END".
OneLinerRecord DefaultOneLinerRecord();

}  // namespace records
