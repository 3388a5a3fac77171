// Running as root on a BBS tree that belongs to a user (the one who runs
// the BBS in its emulator): the program takes that user's identity for the
// whole run, as mail delivery agents do, so that every file it creates or
// replaces belongs to the tree's owner, and a file the owner could not
// write is refused as it would be in the owner's own run.
#pragma once

#include <string_view>

namespace dos {

// When the program runs as root and the directory `dos_dir` (the BBS home;
// empty: the current directory) belongs to another user, takes that user's
// user id, the directory's group id and the user's groups, for good. Run
// as another user, on a root-owned directory, or on one that cannot be
// found (the open that follows reports it), nothing changes. A failure to
// change is a run-time error naming the directory, before any data file
// is opened.
void ActAsOwnerOf(std::string_view dos_dir);

}  // namespace dos
