// Reading QUI_DRIVES and QUI_NEWCASE.
#include "dos/settings.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "dos/host_io.h"

namespace dos::detail {
namespace {

std::string TrimSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::optional<DriveMapping> ParseMapping(std::string_view item) {
  std::size_t equals = item.find('=');
  if (equals != 1 || item.size() < 3) return std::nullopt;
  unsigned char letter = static_cast<unsigned char>(item[0]);
  if (!std::isalpha(letter)) return std::nullopt;
  std::string dir(item.substr(2));
  if (dir.empty() || dir[0] != '/') return std::nullopt;
  // The canonical form, so that the working directory (always canonical)
  // is recognised inside a drive reached through a symbolic link.
  return DriveMapping{static_cast<char>(std::toupper(letter)), TrimSlashes(host::RealPath(dir))};
}

std::vector<DriveMapping> ParseDrives(std::string_view text) {
  std::vector<DriveMapping> drives;
  while (!text.empty()) {
    std::size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    if (auto mapping = ParseMapping(item)) drives.push_back(*mapping);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return drives;
}

}  // namespace

const std::vector<DriveMapping>& Drives() {
  static std::string parsed_text;
  static bool parsed = false;
  static std::vector<DriveMapping> drives;
  const char* value = std::getenv("QUI_DRIVES");
  std::string text = value == nullptr ? "" : value;
  if (!parsed || text != parsed_text) {
    drives = ParseDrives(text);
    parsed_text = text;
    parsed = true;
  }
  return drives;
}

bool NewNamesUpper() {
  const char* value = std::getenv("QUI_NEWCASE");
  if (value == nullptr) return false;
  std::string text = value;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text == "upper";
}

}  // namespace dos::detail
