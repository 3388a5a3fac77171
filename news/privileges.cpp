#include "news/privileges.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace news {
namespace {

bool HoldsRoot() {
  uid_t real = 0, effective = 0, saved = 0;
  getresuid(&real, &effective, &saved);
  return real == 0 || effective == 0 || saved == 0;
}

[[noreturn]] void Failed(const std::string& what, const std::filesystem::path& tree, uid_t uid, gid_t gid) {
  const std::string reason = std::error_code(errno, std::generic_category()).message();
  throw PrivilegeError("cannot become the owner (user " + std::to_string(uid) + ", group " + std::to_string(gid) +
                       ") of the BBS tree " + tree.string() + ": " + what + ": " + reason);
}

// The groups of the owner: those the user database gives its user (with the
// tree's group), or the tree's group alone for a user id it does not know.
void TakeGroups(const std::filesystem::path& tree, uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
  if (found != nullptr) {
    if (initgroups(found->pw_name, gid) != 0) Failed("initgroups", tree, uid, gid);
  } else if (setgroups(1, &gid) != 0) {
    Failed("setgroups", tree, uid, gid);
  }
}

}  // namespace

void DropToTreeOwner(const std::filesystem::path& bbs_home) {
  if (!HoldsRoot()) return;
  struct stat info {};
  if (stat(bbs_home.c_str(), &info) != 0) {
    throw PrivilegeError("the BBS tree " + bbs_home.string() + " cannot be examined (" +
                         std::error_code(errno, std::generic_category()).message() +
                         "); the news server serves as the tree's owner and must find it first");
  }
  if (info.st_uid == 0 || info.st_gid == 0) {
    throw PrivilegeError("the BBS tree " + bbs_home.string() + " belongs to root" +
                         (info.st_uid == 0 ? "" : " (its group)") +
                         "; the news server never serves as root: chown -R USER:GROUP " + bbs_home.string() +
                         " and run it again");
  }
  const uid_t uid = info.st_uid;
  const gid_t gid = info.st_gid;
  TakeGroups(bbs_home, uid, gid);
  if (setresgid(gid, gid, gid) != 0) Failed("setresgid", bbs_home, uid, gid);
  if (setresuid(uid, uid, uid) != 0) Failed("setresuid", bbs_home, uid, gid);
  // Root must be gone for good: taking it back has to fail.
  if (setuid(0) == 0 || seteuid(0) == 0 || setgid(0) == 0) {
    throw PrivilegeError("the news server could take root back after becoming the owner of the BBS tree " +
                         bbs_home.string() + "; it does not serve so");
  }
}

}  // namespace news
