// The settings of the DOS layer, read from the environment: QUI_DRIVES maps
// drive letters to host directories ("C=/srv/bbs/c;D=/mnt/cd"), and
// QUI_NEWCASE=upper names new files in upper case (lower by default).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dos {

// What is wrong with the first of these settings that cannot be used, in
// one line that names the setting and the entry, for example
// `QUI_DRIVES entry "C:/srv/bbs" is not LETTER=/absolute/host/directory`;
// nullopt when they are all usable. A QUI_DRIVES entry must be a letter,
// '=' and an absolute path of an existing directory (empty entries between
// semicolons are allowed); QUI_NEWCASE is unset, empty, upper or lower.
// Checked once before a program touches any file, so that a mistyped
// setting stops it instead of sending it to the wrong place.
std::optional<std::string> SettingsProblem();

}  // namespace dos

namespace dos::detail {

struct DriveMapping {
  char letter = 'C';     // upper case
  std::string host_dir;  // absolute, without a trailing '/' (except "/")
};

// The drive mappings; parsed again whenever QUI_DRIVES changes. Entries
// that SettingsProblem rejects are left out.
const std::vector<DriveMapping>& Drives();

// True when new names are to be upper case.
bool NewNamesUpper();

}  // namespace dos::detail
