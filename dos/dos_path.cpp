// DOS names on the host: drives, separators, "." and "..", letter case.
#include "dos/dos_path.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "dos/error_detail.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"
#include "dos/settings.h"

namespace dos::detail {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when `path` is `dir` or lies below it.
bool Contains(const std::string& dir, const std::string& path) {
  if (dir == "/") return true;
  if (path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || path[dir.size()] == '/';
}

void AddParts(std::string_view text, DosLocation& location) {
  std::vector<std::string>& parts = location.parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // DOS stays at the root
      if (location.known > parts.size()) location.known = parts.size();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

// The working directory's own names, split at '/' only.
void AddHostParts(std::string_view host_path, std::vector<std::string>& parts) {
  while (!host_path.empty()) {
    std::size_t end = host_path.find('/');
    std::string_view part = host_path.substr(0, end);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    host_path.remove_prefix(end + 1);
  }
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return host::Stat(path, info) == 0 && S_ISDIR(info.st_mode);
}

// The mapped drive that holds the working directory, if any (the deepest
// one when mappings nest).
const DriveMapping* CurrentDrive(const std::string& cwd) {
  const DriveMapping* best = nullptr;
  for (const auto& drive : Drives()) {
    if (Contains(drive.host_dir, cwd) && (best == nullptr || drive.host_dir.size() > best->host_dir.size())) {
      best = &drive;
    }
  }
  return best;
}

const DriveMapping* FindDrive(char letter) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const auto& drive : Drives()) {
    if (drive.letter == upper) return &drive;
  }
  return nullptr;
}

void SetDrive(DosLocation& location, const DriveMapping* drive) {
  location.drive = drive == nullptr ? 0 : drive->letter;
  location.root = drive == nullptr ? "/" : drive->host_dir;
}

}  // namespace

std::string NewCase(std::string name) {
  bool upper = NewNamesUpper();
  for (char& c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
  }
  return name;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

DosLocation Locate(std::string_view dos_name) {
  DosLocation location;
  const DriveMapping* drive = nullptr;
  std::string_view rest = dos_name;
  bool lettered = rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]));
  if (lettered) {
    drive = FindDrive(rest[0]);
    if (drive == nullptr) {
      // Still taken apart, so that the name can be shown in its full form.
      location.error = DosError::PathNotFound;
      location.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
      AddParts(rest.substr(2), location);
      return location;
    }
    rest.remove_prefix(2);
  }
  bool absolute = !rest.empty() && IsSeparator(rest[0]);
  // Only a name without a drive, or a relative one, depends on where we are.
  std::string cwd;
  const DriveMapping* current = nullptr;
  if (!lettered || !absolute) {
    cwd = host::WorkingDirectory();
    current = CurrentDrive(cwd);
  }
  if (!lettered) drive = current;
  SetDrive(location, drive);
  if (!absolute && drive == current) {
    AddHostParts(std::string_view(cwd).substr(location.root == "/" ? 0 : location.root.size()), location.parts);
    location.known = location.parts.size();
  }
  AddParts(rest, location);
  location.trailing_separator = !rest.empty() && IsSeparator(rest.back());
  return location;
}

// Walks the parts below the working directory (or the root) one directory
// at a time through the listing cache.
Resolved Resolve(std::string_view dos_name) {
  Resolved resolved;
  DosLocation location = Locate(dos_name);
  resolved.error = location.error;
  if (location.error != DosError::None) return resolved;
  std::string dir = location.root;
  resolved.parent = dir;
  for (std::size_t i = 0; i < location.known; ++i) {
    resolved.parent = dir;
    resolved.leaf = location.parts[i];
    dir = JoinHost(dir, resolved.leaf);
  }
  // Below the known part the first lookup checks the directory anyway.
  bool found = location.known < location.parts.size() || IsDirectory(dir);
  resolved.parent_exists = found;
  for (std::size_t i = location.known; i < location.parts.size(); ++i) {
    resolved.parent = dir;
    resolved.parent_exists = found;
    Lookup lookup;
    if (found) lookup = FindEntry(dir, location.parts[i]);
    if (lookup.outcome == Lookup::Outcome::Failed) {
      resolved.error = lookup.error;
      return resolved;
    }
    if (lookup.outcome == Lookup::Outcome::NoDirectory) resolved.parent_exists = false;
    found = lookup.outcome == Lookup::Outcome::Found;
    resolved.leaf = found ? lookup.name : NewCase(location.parts[i]);
    dir = JoinHost(dir, resolved.leaf);
  }
  resolved.host_path = dir;
  resolved.exists = found;
  return resolved;
}

DosError MissingError(const Resolved& resolved) {
  return resolved.parent_exists ? DosError::FileNotFound : DosError::PathNotFound;
}

}  // namespace dos::detail

namespace dos {

std::string HostPath(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error != DosError::None) Fail(resolved.error, "opening", dos_name);
  return resolved.host_path;
}

std::string ExpandPath(std::string_view dos_name) {
  detail::DosLocation location = detail::Locate(dos_name);
  std::string result;
  if (location.drive != 0) {
    result += location.drive;
    result += ':';
  }
  result += '\\';
  for (std::size_t i = 0; i < location.parts.size(); ++i) {
    if (i > 0) result += '\\';
    result += location.parts[i];
  }
  if (location.trailing_separator && !location.parts.empty()) result += '\\';
  return result;
}

std::string DescribeFailure(std::string_view dos_name, DosError error) {
  std::string text = ExpandPath(dos_name);
  if (detail::Locate(dos_name).error == DosError::PathNotFound) {
    return text + ": drive " + text.substr(0, 2) + " is not mapped in QUI_DRIVES";
  }
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.host_path.empty()) {
    return text + ": " + std::string(DosErrorText(resolved.error != DosError::None ? resolved.error : error));
  }
  text += " (" + resolved.host_path + ")";
  std::string reason(DosErrorText(error));
  struct stat info {};
  // A file that is not there explains a failed open, but not a create the
  // host refused (a read-only file system, say): that reason is `error`.
  const bool missing_is_expected = error == DosError::None || error == DosError::FileNotFound ||
                                   error == DosError::PathNotFound;
  if (int code = host::Stat(resolved.host_path, info); code != 0 && (code != ENOENT || missing_is_expected)) {
    reason = std::strerror(code);
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  if (error == DosError::AccessDenied) {
    if (const std::string owner = detail::AccessDetail(resolved.host_path); !owner.empty()) reason += "; " + owner;
  }
  return text + ": " + reason;
}

std::string CurrentDirectory() {
  std::string cwd = host::WorkingDirectory();
  const detail::DriveMapping* drive = detail::CurrentDrive(cwd);
  std::string result;
  std::string below = cwd;
  if (drive != nullptr) {
    result += drive->letter;
    result += ':';
    below = drive->host_dir == "/" ? cwd : cwd.substr(drive->host_dir.size());
  }
  for (char c : below) result += c == '/' ? '\\' : c;
  if (result.empty() || result.back() == ':') result += '\\';
  return result;
}

}  // namespace dos
