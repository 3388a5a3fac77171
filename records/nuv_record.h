// NUV.DAT: new users waiting for the callers' vote, one record per user.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// A candidate: the name; the counts and comment texts travel in Image.
struct NuvRecord {
  static constexpr std::size_t Size = 371;

  std::string Name;  // string[40] at 0

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static NuvRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's empty entry, "<< No User >>".
NuvRecord DefaultNuvRecord();

}  // namespace records
