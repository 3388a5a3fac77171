// Taking the identity of the BBS tree's owner.
#include "dos/tree_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "dos/error.h"
#include "dos/host_io.h"

namespace dos {
namespace {

// The groups of the user `user` with `group` among them; the group alone
// for a user the host's user list does not know.
std::vector<gid_t> GroupsOf(uid_t user, gid_t group) {
  const struct passwd* entry = ::getpwuid(user);
  if (entry == nullptr) return {group};
  int count = 16;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  while (::getgrouplist(entry->pw_name, group, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 16);
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<std::size_t>(count));
  return groups;
}

// The host directory of `dos_dir` (empty: the current directory), or empty
// when it cannot be found.
std::string HostDirectory(std::string_view dos_dir) {
  if (dos_dir.empty()) return host::WorkingDirectory();
  const detail::Resolved resolved = detail::Resolve(dos_dir);
  if (resolved.error != DosError::None || !resolved.exists) return {};
  return resolved.host_path;
}

}  // namespace

HostUser RunningUser() {
  HostUser user{::geteuid(), ::getegid(), {}};
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    user.Groups.resize(static_cast<std::size_t>(count));
    user.Groups.resize(static_cast<std::size_t>(std::max(0, ::getgroups(count, user.Groups.data()))));
  }
  user.Groups.push_back(user.Group);
  return user;
}

std::optional<HostUser> TreeOwner(std::string_view dos_dir) {
  const std::string host_dir = HostDirectory(dos_dir);
  struct stat info {};
  if (host_dir.empty() || host::Stat(host_dir, info) != 0) return std::nullopt;
  return HostUser{info.st_uid, info.st_gid, GroupsOf(info.st_uid, info.st_gid)};
}

std::optional<EntryOwner> OwnerOf(std::string_view dos_name) {
  const detail::Resolved resolved = detail::Resolve(dos_name);
  struct stat info {};
  if (resolved.error != DosError::None || !resolved.exists || host::Stat(resolved.host_path, info) != 0) {
    return std::nullopt;
  }
  return EntryOwner{info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777), S_ISDIR(info.st_mode)};
}

bool MayWrite(const EntryOwner& entry, const HostUser& user) {
  if (user.Id == 0) return true;
  const mode_t needed = entry.Directory ? 03 : 02;  // a directory is searched as well as written
  mode_t granted = entry.Mode & 07;
  if (entry.User == user.Id) {
    granted = (entry.Mode >> 6) & 07;
  } else if (std::find(user.Groups.begin(), user.Groups.end(), entry.Group) != user.Groups.end()) {
    granted = (entry.Mode >> 3) & 07;
  }
  return (granted & needed) == needed;
}

std::string UserName(uid_t user) {
  const struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}

std::string GroupName(gid_t group) {
  const struct group* entry = ::getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

void ActAsOwnerOf(std::string_view dos_dir) {
  if (::geteuid() != 0) return;
  const std::string host_dir = HostDirectory(dos_dir);
  struct stat info {};
  if (host_dir.empty() || host::Stat(host_dir, info) != 0 || info.st_uid == 0) return;
  const std::vector<gid_t> groups = GroupsOf(info.st_uid, info.st_gid);
  // The groups first and the user last: once the user id is given up,
  // nothing else may be changed.
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(info.st_gid, info.st_gid, info.st_gid) != 0 ||
      ::setresuid(info.st_uid, info.st_uid, info.st_uid) != 0) {
    Fail(DosError::AccessDenied, "taking the owner's user for", dos_dir.empty() ? "the current directory" : dos_dir,
         host_dir);
  }
}

}  // namespace dos
