#include "records/file_area_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"
#include "records/path_text.h"

namespace records {

namespace {

constexpr std::size_t DescriptionOffset = 0;
constexpr std::size_t DescriptionWidth = 40;
constexpr std::size_t DirNameOffset = 41;
constexpr std::size_t DirNameWidth = 12;
constexpr std::size_t PathWidth = 40;

static_assert(DirNameOffset + DirNameWidth + 1 == 54);

// Every byte not named here stays 0.
constexpr FieldDefault Area1Defaults[] = {
    DefaultText(0, 40, "SysOp Directory"), DefaultText(41, 12, "SYSOP"), DefaultWord(136, 2000),
    DefaultByte(159, 1), DefaultByte(160, 1), DefaultText(164, 20, "s255d255"), DefaultText(206, 20, "s255"),
    DefaultLong(227, 0),
};

constexpr FieldDefault Area2Defaults[] = {
    DefaultText(0, 40, "Miscellaneous"), DefaultText(41, 12, "MISC"), DefaultWord(136, 2000),
    DefaultByte(159, 1), DefaultByte(160, 1), DefaultText(164, 20, "d30"), DefaultLong(227, 1),
};

FileAreaRecord BuildArea(std::span<const FieldDefault> defaults, const PathField& path) {
  std::array<std::uint8_t, FileAreaRecord::Size> image{};
  ApplyDefaults(image, defaults);
  PutString(image, path.Offset, path.Width, path.Text);
  PutString(image, 95, PathWidth, GetString(image, path.Offset, path.Width));  // a copy of the text at 54
  return FileAreaRecord::Decode(image);
}

}  // namespace

FileAreaRecord FileAreaRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "UPLOADS.DAT record");
  FileAreaRecord area;
  std::copy(bytes.begin(), bytes.end(), area.Image.begin());
  area.Description = GetString(bytes, DescriptionOffset, DescriptionWidth);
  area.DirName = GetString(bytes, DirNameOffset, DirNameWidth);
  return area;
}

std::array<std::uint8_t, FileAreaRecord::Size> FileAreaRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, DescriptionOffset, DescriptionWidth, Description);
  UpdateString(bytes, DirNameOffset, DirNameWidth, DirName);
  return bytes;
}

std::array<FileAreaRecord, 2> DefaultFileAreas(std::string_view working_directory) {
  const auto paths = DefaultFileAreaPaths(working_directory);
  return {BuildArea(Area1Defaults, paths[0]), BuildArea(Area2Defaults, paths[1])};
}

std::array<PathField, 2> DefaultFileAreaPaths(std::string_view working_directory) {
  return {PathField{"path", 54, PathWidth, JoinDirectory(working_directory, "\\DLOADS\\SYSOP\\")},
          PathField{"path", 54, PathWidth, JoinDirectory(working_directory, "\\DLOADS\\MISC\\")}};
}

}  // namespace records
