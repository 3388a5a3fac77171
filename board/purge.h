// Emptying a network mail directory so that a stop at any instant (a kill,
// a full disk, a file that cannot be deleted) imports nothing twice: a
// marker beside the mark says that a purge has begun, and every operation
// that finds it finishes that purge before it does anything else.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/message_files.h"
#include "dos/error.h"

namespace board {

constexpr std::string_view PurgeMarkerName = "HI-WATER.PRG";

// True when a purge of the directory began and did not finish.
bool HasHalfDonePurge(std::string_view dir);

// A stored message file that the purge could not delete.
struct Undeleted {
  std::string Name;
  dos::DosError Error;
};

// Removes a work file of the marker that a stop left (no purge began).
// True when there was one.
bool RemoveStrayPurgeWork(std::string_view dir);

// Purges the directory: the marker, naming every stored message file
// present, is made (and on the disk) before anything is deleted; each of
// those files, whatever its number or attributes, is deleted (`before_each`
// is told of each first); the mark is set to 1; the marker is removed. A
// purge found half done deletes the files its marker names that are still
// there; a file dropped in since stays for the next TOSS. The mark must exist, unless the marker
// or a work file of the mark shows that an earlier run was making it (then
// it is written anew). A file that cannot be deleted is returned, the
// others are deleted, and the marker stays, so that the next operation
// finishes the purge.
std::vector<Undeleted> PurgeMailDirectory(std::string_view dir,
                                          const std::function<void(const MessageFile&)>& before_each = {});

}  // namespace board
