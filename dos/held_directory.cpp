// Listing, opening and deleting through a directory held open.
#include "dos/held_directory.h"

#include <dirent.h>

#include <cerrno>

#include "dos/dos_path.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"
#include "dos/wildcard.h"

namespace dos {
namespace {

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG: return EntryKind::File;
    case DT_DIR: return EntryKind::Directory;
    case DT_LNK: return EntryKind::Link;
    default: return EntryKind::Other;
  }
}

}  // namespace

HeldDirectory::~HeldDirectory() { Close(); }

bool HeldDirectory::Open(std::string_view dos_dir) {
  Close();
  dos_dir_ = dos_dir;
  if (!dos_dir_.empty() && dos_dir_.back() != '\\' && dos_dir_.back() != '/' && dos_dir_.back() != ':') {
    dos_dir_ += '\\';
  }
  const detail::Resolved dir = detail::Resolve(dos_dir_);
  if (dir.error != DosError::None || !dir.exists) return false;
  host_dir_ = dir.host_path;
  if (host::HoldDirectory(host_dir_, fd_) != 0) fd_ = -1;
  return fd_ >= 0;
}

std::vector<DirEntry> HeldDirectory::FindFiles(std::string_view name_pattern, bool details) {
  std::vector<DirEntry> found;
  std::vector<host::HostEntry> names;
  if (int code = host::ReadDirectoryAt(fd_, names)) {
    Fail(host::ErrorOf(code, host::Direction::Read), "searching", dos_dir_ + std::string(name_pattern), host_dir_);
  }
  for (host::HostEntry& entry : names) {
    if (!detail::MatchesPattern(name_pattern, entry.name)) continue;
    DirEntry file{std::move(entry.name)};
    file.kind = KindOfType(entry.type);
    struct stat info {};
    // The listing does not always say what an entry is; the look tells.
    const bool look = details || entry.type == DT_UNKNOWN;
    if (look) {
      if (host::LinkStatAt(fd_, file.name, info) != 0) continue;  // gone since the listing
      file.kind = KindOf(info.st_mode);
    }
    if (file.kind == EntryKind::Directory) continue;
    struct stat target = info;
    if (file.kind == EntryKind::Link && host::StatAt(fd_, file.name, target) == 0 && S_ISDIR(target.st_mode)) {
      continue;  // a link to a directory lists as the directory
    }
    file.size = -1;
    if (look) {
      file.size = static_cast<std::int64_t>(target.st_size);
      file.modified = static_cast<std::int64_t>(target.st_mtime);
      file.links = static_cast<std::uint32_t>(info.st_nlink);
      if ((target.st_mode & S_IWUSR) == 0) file.attributes = attr::ReadOnly;
    }
    found.push_back(std::move(file));
  }
  return found;
}

DosError HeldDirectory::TryDelete(std::string_view leaf) {
  const std::string name(leaf);
  if (int code = host::UnlinkAt(fd_, name)) return host::ErrorOf(code);
  // Read again when next looked in, instead of restamped after each delete.
  detail::ForgetListing(host_dir_);
  return DosError::None;
}

void HeldDirectory::Close() {
  if (fd_ >= 0) host::ReleaseDirectory(fd_);
  fd_ = -1;
}

}  // namespace dos
