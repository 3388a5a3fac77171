// QUILLATE.DAT: the system-wide configuration record of the BBS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/path_text.h"

namespace records {

// The one record of QUILLATE.DAT. The named fields are those the utilities
// use; every other byte travels unchanged in Image.
struct SystemConfig {
  static constexpr std::size_t Size = 2872;

  std::string SystemPath;   // directory of BOARDS.DAT, ends in a backslash
  std::string TextPath;
  std::string MessagePath;  // directory of the message bases, ends in a backslash
  std::string MenuPath;
  std::string SysOpName;
  std::string BBSName;
  std::string BBSPhone;

  // The record as read (or as built); Encode starts from it.
  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static SystemConfig Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The default record for a BBS whose home is `working_directory` (DOS form,
// such as "C:\BBS"), dated `date_text` (MM/DD/YY).
SystemConfig DefaultSystemConfig(std::string_view working_directory, std::string_view date_text);

// The paths of the default record for that home, in the order of their
// fields: SystemPath, TextPath, MessagePath, MenuPath and the COMMENT1.TXT
// path at 2225.
std::vector<PathField> DefaultSystemConfigPaths(std::string_view working_directory);

}  // namespace records
