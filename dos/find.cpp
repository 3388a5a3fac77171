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
    std::string path = detail::JoinHost(dir.host_path, entry.name);
    struct stat info {};
    if (host::LinkStat(path, info) != 0) continue;  // gone since the listing
    std::uint8_t entry_attributes = detail::AttributesOf(path, info);
    if (!Wanted(entry_attributes, attributes)) continue;
    struct stat target = info;
    if (S_ISLNK(info.st_mode)) (void)host::Stat(path, target);  // a link shows its target's size
    std::int64_t size = (entry_attributes & attr::Directory) != 0 ? 0 : static_cast<std::int64_t>(target.st_size);
    found.push_back(DirEntry{std::move(entry.name), entry_attributes, size, KindOf(info),
                             static_cast<std::uint32_t>(info.st_nlink), static_cast<std::int64_t>(target.st_mtime)});
  }
  return found;
}

}  // namespace dos
