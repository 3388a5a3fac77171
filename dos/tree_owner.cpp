// Taking the identity of the BBS tree's owner.
#include "dos/tree_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

void ActAsOwnerOf(std::string_view dos_dir) {
  if (::geteuid() != 0) return;
  std::string host_dir = host::WorkingDirectory();
  if (!dos_dir.empty()) {
    const detail::Resolved resolved = detail::Resolve(dos_dir);
    if (resolved.error != DosError::None || !resolved.exists) return;
    host_dir = resolved.host_path;
  }
  struct stat info {};
  if (host::Stat(host_dir, info) != 0 || info.st_uid == 0) return;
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
