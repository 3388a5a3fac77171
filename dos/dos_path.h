// Translation of DOS names to host paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/error.h"

namespace dos::detail {

// A DOS name taken apart: the drive (0 for the host's own tree), the host
// directory of the drive's root, and the components below it, with "." and
// ".." already applied.
struct DosLocation {
  DosError error = DosError::None;  // PathNotFound for an unmapped drive
  char drive = 0;
  std::string root;
  std::vector<std::string> parts;
  std::size_t known = 0;  // leading parts taken from the working directory
  bool trailing_separator = false;
};

DosLocation Locate(std::string_view dos_name);

// A DOS name found on the host.
struct Resolved {
  DosError error = DosError::None;  // unmapped drive, unreadable directory
  std::string host_path;
  std::string parent;       // host directory that holds the entry
  std::string leaf;         // host name of the entry (empty for a root)
  bool exists = false;      // the entry itself was found
  bool parent_exists = false;
};

Resolved Resolve(std::string_view dos_name);

// The error for a missing entry: 3 when its directory is missing too, else 2.
DosError MissingError(const Resolved& resolved);

// The host spelling of a name this layer creates (QUI_NEWCASE).
std::string NewCase(std::string name);

std::string JoinHost(const std::string& dir, const std::string& name);

}  // namespace dos::detail
