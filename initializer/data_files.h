// The seventeen builders of the initializer, in selector order: each names
// its building text and produces the files it writes with their records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace initializer {

// What the defaults depend on, gathered when a builder starts.
struct BuildInputs {
  std::string WorkingDirectory;  // DOS form, such as "C:\BBS"
  std::string Date;              // MM/DD/YY
  std::string Time;              // HH:MM:SS
  std::string SysOpPassword;
};

// A path that did not fit its field and was stored cut.
struct CutPath {
  std::string Field;   // "SystemPath", "area 1 path"
  std::size_t Width = 0;
  std::string Stored;  // the text as stored, Width characters
};

// One file to write: its DOS name in the working directory, its record
// size and all its records one after another, and the paths it holds cut.
struct OutputFile {
  std::string Name;
  std::size_t RecordSize = 0;
  std::vector<std::uint8_t> Records;
  std::vector<CutPath> Cuts;
};

// One builder: the text of its bullet line and the files it produces.
struct DataFileBuilder {
  std::string_view BuildingText;
  std::vector<OutputFile> (*Build)(const BuildInputs& inputs);
};

// The builders of selectors 1..17, in this order.
std::span<const DataFileBuilder> DataFileBuilders();

}  // namespace initializer
