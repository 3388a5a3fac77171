// The settings of the DOS layer, read from the environment: QUI_DRIVES maps
// drive letters to host directories ("C=/srv/bbs/c;D=/mnt/cd"), and
// QUI_NEWCASE=upper names new files in upper case (lower by default).
#pragma once

#include <string>
#include <vector>

namespace dos::detail {

struct DriveMapping {
  char letter = 'C';     // upper case
  std::string host_dir;  // absolute, without a trailing '/' (except "/")
};

// The drive mappings; parsed again whenever QUI_DRIVES changes.
const std::vector<DriveMapping>& Drives();

// True when new names are to be upper case.
bool NewNamesUpper();

}  // namespace dos::detail
