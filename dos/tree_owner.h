// Running as root on a BBS tree that belongs to a user (the one who runs
// the BBS in its emulator): the program takes that user's identity for the
// whole run, as mail delivery agents do, so that every file it creates or
// replaces belongs to the tree's owner, and a file the owner could not
// write is refused as it would be in the owner's own run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// When the program runs as root and the directory `dos_dir` (the BBS home;
// empty: the current directory) belongs to another user, takes that user's
// user id, the directory's group id and the user's groups, for good. Run
// as another user, on a root-owned directory, or on one that cannot be
// found (the open that follows reports it), nothing changes. A failure to
// change is a run-time error naming the directory, before any data file
// is opened.
void ActAsOwnerOf(std::string_view dos_dir);

// A user as the host's permission checks see it.
struct HostUser {
  uid_t Id = 0;
  gid_t Group = 0;
  std::vector<gid_t> Groups;  // the group above among them
};

// The user running the program (its effective ids).
HostUser RunningUser();
// The owner of the directory `dos_dir` (empty: the current directory), with
// the directory's group and the user's groups, as ActAsOwnerOf takes them;
// nullopt when it cannot be found.
std::optional<HostUser> TreeOwner(std::string_view dos_dir);

// Who an entry belongs to and its permission bits.
struct EntryOwner {
  uid_t User = 0;
  gid_t Group = 0;
  mode_t Mode = 0;
  bool Directory = false;
};
// The entry's owner, its link followed; nullopt when it is missing.
std::optional<EntryOwner> OwnerOf(std::string_view dos_name);

// Whether `user` may write the entry by its permission bits: the file's
// bytes, or for a directory the entries in it; root may write anything.
bool MayWrite(const EntryOwner& entry, const HostUser& user);

// "sysop" for a known user or group, else the number.
std::string UserName(uid_t user);
std::string GroupName(gid_t group);

}  // namespace dos
