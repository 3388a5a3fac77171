// Files written in place (a message base appended to, a flag set, a mark
// raised) inside a tree that others can put entries into: an entry that
// would redirect the write out of the BBS's own files is refused, and the
// refusal says which kind of entry it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/file.h"

namespace dos {

enum class Refusal : std::uint8_t {
  None,
  SymbolicLink,  // any link, where links are refused (Links::Refuse)
  LinkLeadsOut,  // a link to a place outside the directories allowed
  HardLink,      // a file with more than one name: another may lie anywhere
  NotPlainFile,  // a pipe, socket, device or directory where links are refused
};

// "a symbolic link", "a hard link (a file with more than one name)", ...
std::string_view RefusalText(Refusal refusal);

// Whether the existing entry `dos_name` may be written in place. Links::
// Refuse refuses any link, a hard link and anything but a plain file.
// Links::Follow, once AllowLinksInto named a directory, refuses a link
// whose target lies outside the directories allowed and a hard link, and
// before that nothing. A missing entry is None (its open or creation says
// more). Every open for writing and every create over an existing entry
// in this layer makes this check: refused, it fails with error 5.
Refusal InPlaceRefusal(std::string_view dos_name, Links links);

// Adds the directory `dos_dir` (the BBS home, its SystemPath, MessagePath,
// each mail directory) to those that a followed symbolic link may lead
// into, for the rest of the run; a directory that is itself a link counts
// as the directory it leads to. Until the first call any link is followed
// (a program's settings are read before they name the directories).
void AllowLinksInto(std::string_view dos_dir);

// Names `dos_dir` a directory that others fill (a network mail directory,
// where the mailer drops files): from then on every entry in it is opened
// and created as with Links::Refuse, whatever the call asks, so that the
// policy belongs to the directory and not to each caller. The directory
// itself may be a symbolic link.
void RefuseLinksIn(std::string_view dos_dir);

namespace detail {
// InPlaceRefusal of a host path, for the open calls of this layer.
Refusal InPlaceRefusalOf(const std::string& host_path, bool follow_links);
// Whether the host directory `host_dir` (as Resolve gives a parent) was
// named by RefuseLinksIn.
bool LinksRefusedIn(const std::string& host_dir);
}  // namespace detail

// Forgets the directories allowed and those that refuse links (for tests).
namespace testing {
void ForgetAllowedDirectories();
}  // namespace testing

}  // namespace dos
