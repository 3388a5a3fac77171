// Reading and checking QUI_DRIVES and QUI_NEWCASE.
#include "dos/settings.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dos/host_io.h"

namespace dos::detail {
namespace {

std::string TrimSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The form LETTER=/absolute/directory, without looking at the directory.
bool HasMappingForm(std::string_view item) {
  return item.size() >= 3 && std::isalpha(static_cast<unsigned char>(item[0])) && item[1] == '=' &&
         item[2] == '/';
}

// Calls `visit` with every non-empty entry of a QUI_DRIVES text; stops when
// it returns false.
template <typename Visit>
void ForEachEntry(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view item = text.substr(0, end);
    if (!item.empty() && !visit(item)) return;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::vector<DriveMapping> ParseDrives(std::string_view text) {
  std::vector<DriveMapping> drives;
  ForEachEntry(text, [&drives](std::string_view item) {
    if (HasMappingForm(item)) {
      // The canonical form, so that the working directory (always
      // canonical) is recognised inside a drive reached through a link.
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
      drives.push_back({letter, TrimSlashes(host::RealPath(std::string(item.substr(2))))});
    }
    return true;
  });
  return drives;
}

// What keeps an entry from the form LETTER=/absolute/directory, or "".
std::string FormProblem(std::string_view item) {
  if (!std::isalpha(static_cast<unsigned char>(item[0]))) return "it does not begin with a drive letter";
  if (item.size() < 2 || item[1] != '=') {
    return item[1] == ':' ? "':' stands where '=' belongs" : "no '=' right after the drive letter";
  }
  if (item.size() < 3) return "no host directory after '='";
  if (item[2] != '/') return "the host directory does not begin with '/'";
  return {};
}

// A ',' followed by what looks like the next entry: ';' was meant.
bool HasCommaForSemicolon(std::string_view item) {
  for (std::size_t at = item.find(','); at != std::string_view::npos; at = item.find(',', at + 1)) {
    if (at + 2 < item.size() && std::isalpha(static_cast<unsigned char>(item[at + 1])) && item[at + 2] == '=') {
      return true;
    }
  }
  return false;
}

std::optional<std::string> DrivesProblem(std::string_view text) {
  std::optional<std::string> problem;
  std::string first_of[26];
  ForEachEntry(text, [&problem, &first_of](std::string_view item) {
    const std::string quoted = "QUI_DRIVES entry \"" + std::string(item) + "\"";
    if (const std::string form = FormProblem(item); !form.empty()) {
      problem = quoted + " is not LETTER=/absolute/host/directory: " + form;
      return false;
    }
    if (HasCommaForSemicolon(item)) {
      problem = quoted + " holds a ',' where ';' separates the entries";
      return false;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    std::string& first = first_of[letter - 'A'];
    if (!first.empty()) {
      problem = quoted + ": drive " + letter + ": is given twice (first \"" + first + "\"); keep one";
      return false;
    }
    first = item;
    struct stat info {};
    if (const int code = host::Stat(std::string(item.substr(2)), info)) {
      std::string reason = std::strerror(code);
      reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
      problem = quoted + ": " + reason;
    } else if (!S_ISDIR(info.st_mode)) {
      problem = quoted + ": not a directory";
    }
    return !problem;
  });
  return problem;
}

std::optional<std::string> NewCaseProblem(const std::string& value) {
  const std::string lower = LowerCase(value);
  if (lower.empty() || lower == "upper" || lower == "lower") return std::nullopt;
  return "QUI_NEWCASE value \"" + value + "\" is neither upper nor lower";
}

}  // namespace

const std::vector<DriveMapping>& Drives() {
  static std::string parsed_text;
  static bool parsed = false;
  static std::vector<DriveMapping> drives;
  const std::string text = Setting("QUI_DRIVES");
  if (!parsed || text != parsed_text) {
    drives = ParseDrives(text);
    parsed_text = text;
    parsed = true;
  }
  return drives;
}

bool NewNamesUpper() { return LowerCase(Setting("QUI_NEWCASE")) == "upper"; }

}  // namespace dos::detail

namespace dos {

std::optional<std::string> SettingsProblem() {
  if (auto problem = detail::DrivesProblem(detail::Setting("QUI_DRIVES"))) return problem;
  return detail::NewCaseProblem(detail::Setting("QUI_NEWCASE"));
}

}  // namespace dos
