// Refusing entries that would redirect a write in place.
#include "dos/in_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "dos/host_io.h"

namespace dos {
namespace {

std::vector<std::string>& AllowedDirectories() {
  static std::vector<std::string> directories;
  return directories;
}

std::vector<std::string>& RefusingDirectories() {
  static std::vector<std::string> directories;
  return directories;
}

// Whether links are confined yet: with no directory allowed, links are
// followed and hard links taken where links are followed.
bool Confined() { return !AllowedDirectories().empty(); }

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the link at `host_path` leads, its directories resolved; for a
// link whose target is missing, that target's resolved directory and name.
std::string LinkDestination(const std::string& host_path) {
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(host_path.c_str(), target.data(), target.size());
  if (length < 0) return {};
  target.resize(static_cast<std::size_t>(length));
  if (target.empty() || target.front() != '/') target = ParentOf(host_path) + "/" + target;
  struct stat info {};
  if (host::Stat(target, info) == 0) return host::RealPath(target);
  const std::size_t slash = target.rfind('/');
  return host::RealPath(ParentOf(target)) + target.substr(slash);
}

void AddOnce(std::vector<std::string>& list, std::string entry) {
  while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
  for (const std::string& known : list) {
    if (known == entry) return;
  }
  list.push_back(std::move(entry));
}

bool Inside(const std::string& path) {
  for (const std::string& directory : AllowedDirectories()) {
    if (path == directory) return true;
    const std::string prefix = directory == "/" ? directory : directory + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

std::string_view RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::None: return "";
    case Refusal::SymbolicLink: return "a symbolic link";
    case Refusal::LinkLeadsOut: return "a symbolic link leading out of the BBS's directories";
    case Refusal::HardLink: return "a hard link (a file with more than one name)";
    case Refusal::NotPlainFile: return "not a plain file";
  }
  return "";
}

namespace detail {

Refusal InPlaceRefusalOf(const std::string& host_path, bool follow_links) {
  struct stat entry {};
  if (host::LinkStat(host_path, entry) != 0) return Refusal::None;
  if (S_ISLNK(entry.st_mode)) {
    if (!follow_links) return Refusal::SymbolicLink;
    if (!Confined()) return Refusal::None;
    if (!Inside(LinkDestination(host_path))) return Refusal::LinkLeadsOut;
    struct stat target {};
    if (host::Stat(host_path, target) != 0 || !S_ISREG(target.st_mode)) return Refusal::None;
    return target.st_nlink > 1 ? Refusal::HardLink : Refusal::None;
  }
  if (!S_ISREG(entry.st_mode)) return follow_links ? Refusal::None : Refusal::NotPlainFile;
  if (follow_links && !Confined()) return Refusal::None;
  return entry.st_nlink > 1 ? Refusal::HardLink : Refusal::None;
}

bool LinksRefusedIn(const std::string& host_dir) {
  for (const std::string& known : RefusingDirectories()) {
    if (known == host_dir) return true;
  }
  return false;
}

}  // namespace detail

Refusal InPlaceRefusal(std::string_view dos_name, Links links) {
  const detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error != DosError::None || !resolved.exists) return Refusal::None;
  const bool follow = links == Links::Follow && !detail::LinksRefusedIn(resolved.parent);
  return detail::InPlaceRefusalOf(resolved.host_path, follow);
}

void AllowLinksInto(std::string_view dos_dir) {
  std::string directory = host::WorkingDirectory();
  if (!dos_dir.empty()) {
    const detail::Resolved resolved = detail::Resolve(dos_dir);
    if (resolved.error != DosError::None || !resolved.exists) return;
    directory = resolved.host_path;
  }
  AddOnce(AllowedDirectories(), host::RealPath(directory));
}

void RefuseLinksIn(std::string_view dos_dir) {
  const detail::Resolved resolved = detail::Resolve(dos_dir);
  if (resolved.error != DosError::None || !resolved.exists) return;
  AddOnce(RefusingDirectories(), resolved.host_path);
}

namespace testing {
void ForgetAllowedDirectories() {
  AllowedDirectories().clear();
  RefusingDirectories().clear();
}
}  // namespace testing

}  // namespace dos
