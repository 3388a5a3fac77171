// *.DIR: the list file of a file area, one record per listed file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace records {

// A list-file entry; its layout belongs to the BBS program, so the record
// is carried as its bytes.
struct DirRecord {
  static constexpr std::size_t Size = 182;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static DirRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes.
  std::array<std::uint8_t, Size> Encode() const { return Image; }
};

// The record a new list file starts with: 182 zero bytes.
DirRecord DefaultDirRecord();

}  // namespace records
