// Find first / find next over a DOS wildcard pattern, in host order.
#include "dos/attributes.h"
#include "dos/dos_path.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/wildcard.h"

namespace dos {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits "C:\BBS\NET\*.MSG" into "C:\BBS\NET\" and "*.MSG".
std::pair<std::string_view, std::string_view> SplitPattern(std::string_view pattern) {
  std::size_t cut = 0;
  if (pattern.size() >= 2 && pattern[1] == ':') cut = 2;
  for (std::size_t i = cut; i < pattern.size(); ++i) {
    if (IsSeparator(pattern[i])) cut = i + 1;
  }
  return {pattern.substr(0, cut), pattern.substr(cut)};
}

// DOS leaves out hidden, system and directory entries unless asked for;
// read-only and archive never keep an entry out.
bool Wanted(std::uint8_t attributes, std::uint8_t mask) {
  constexpr std::uint8_t Special = attr::Hidden | attr::System | attr::Directory;
  return (attributes & Special & ~mask) == 0;
}

EntryKind KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

// The entry at `path` as a search lists it; nullopt when it is gone.
std::optional<DirEntry> Describe(const std::string& path, std::string name) {
  struct stat info {};
  if (host::LinkStat(path, info) != 0) return std::nullopt;
  const std::uint8_t attributes = detail::AttributesOf(path, info);
  struct stat target = info;
  if (S_ISLNK(info.st_mode)) (void)host::Stat(path, target);  // a link shows its target's size
  const std::int64_t size = (attributes & attr::Directory) != 0 ? 0 : static_cast<std::int64_t>(target.st_size);
  return DirEntry{std::move(name), attributes, size, KindOf(info), static_cast<std::uint32_t>(info.st_nlink),
                  static_cast<std::int64_t>(target.st_mtime)};
}

}  // namespace

std::vector<DirEntry> FindAll(std::string_view pattern, std::uint8_t attributes) {
  std::vector<DirEntry> found;
  auto [dir_part, name_pattern] = SplitPattern(pattern);
  if (name_pattern.empty()) return found;
  detail::Resolved dir = detail::Resolve(dir_part);
  if (dir.error == DosError::PathNotFound || !dir.exists) return found;
  if (dir.error != DosError::None) Fail(dir.error, "searching", pattern);
  std::vector<host::HostEntry> names;
  // A directory that is there but cannot be read is a failure, not an
  // empty directory: the caller would otherwise act on a false listing.
  if (int code = host::ReadDirectory(dir.host_path, names)) {
    Fail(host::ErrorOf(code, host::Direction::Read), "searching", pattern, dir.host_path);
  }
  for (auto& entry : names) {
    if (!detail::MatchesPattern(name_pattern, entry.name)) continue;
    const std::string path = detail::JoinHost(dir.host_path, entry.name);
    std::optional<DirEntry> described = Describe(path, std::move(entry.name));
    if (described && Wanted(described->attributes, attributes)) found.push_back(std::move(*described));
  }
  return found;
}

std::optional<DirEntry> EntryOf(std::string_view dos_name) {
  const detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error == DosError::PathNotFound || !resolved.exists) return std::nullopt;
  if (resolved.error != DosError::None) Fail(resolved.error, "searching", dos_name);
  return Describe(resolved.host_path, resolved.leaf);
}

}  // namespace dos
