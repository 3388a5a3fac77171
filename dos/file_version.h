// Which version of a file a name stands for now, for a reader that keeps
// what it learnt from the file and must notice when the file was written to
// or replaced by another program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;            // bytes
  std::int64_t modified_ns = 0;     // the last write, in nanoseconds since 1970
  // False while a write within the same tick of the file system's clock
  // could still leave size and time unchanged: such a version is looked at
  // again, never taken as unchanged.
  bool settled = false;

  bool SameFile(const FileVersion& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileVersion& other) const {
    return SameFile(other) && size == other.size && modified_ns == other.modified_ns;
  }
};

// The version of the file that `dos_name` names, its link followed; nullopt
// when there is none (or the name cannot be mapped).
std::optional<FileVersion> VersionOf(std::string_view dos_name);
// The same for a host path already mapped from a DOS name (one stat).
std::optional<FileVersion> VersionOfHost(const std::string& host_path);

}  // namespace dos
