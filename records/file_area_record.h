// UPLOADS.DAT: the file areas (download directories), one record per area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/path_text.h"

namespace records {

// A file area. Its list file is DirName + ".DIR".
struct FileAreaRecord {
  static constexpr std::size_t Size = 241;

  std::string Description;
  std::string DirName;

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static FileAreaRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The two default areas, "SysOp Directory" and "Miscellaneous", whose
// download paths lie under `working_directory` (DOS form, such as "C:\BBS").
std::array<FileAreaRecord, 2> DefaultFileAreas(std::string_view working_directory);

// The download paths of the two default areas (the text at 54, which the
// text at 95 copies).
std::array<PathField, 2> DefaultFileAreaPaths(std::string_view working_directory);

}  // namespace records
