// The cache of directory listings behind case-insensitive lookups. Each
// listing is kept sorted by the upper-cased name, so a lookup is a binary
// search. The layer's own creates, deletes and renames update it in place;
// a change of the directory's modification time (or identity) makes the
// next lookup read the directory again, and so does the end of the time
// stamp's tick for a listing read within it.
#pragma once

#include <string>
#include <string_view>

#include "dos/error.h"

namespace dos::detail {

// The ASCII upper-case form used to compare DOS names.
std::string FoldName(std::string_view name);

struct Lookup {
  enum class Outcome { Found, Missing, NoDirectory, Failed };
  Outcome outcome = Outcome::Missing;
  std::string name;                 // the host name when Found
  DosError error = DosError::None;  // when Failed
};

// Looks for the entry `name` in directory `dir`: the entry spelt exactly so
// when there is one, else, among the entries equal to it but for letter
// case, the byte-wise smallest. NoDirectory when `dir` is not a directory;
// Failed when the directory cannot be listed (a directory that may be
// searched but not listed still finds names spelt exactly).
Lookup FindEntry(const std::string& dir, std::string_view name);

// FindEntry for a directory held open as `dir_fd` whose host path was
// `dir` when it was opened: its time stamp is taken from the handle and it
// is listed through the handle, so the names above it are not looked up
// again; the listing is the one kept under `dir`.
Lookup FindEntryAt(int dir_fd, const std::string& dir, std::string_view name);

// Records that this layer created `name` in `dir` (or removed it).
void NoteAdded(const std::string& dir, const std::string& name);
void NoteRemoved(const std::string& dir, const std::string& name);
// NoteAdded for a directory held open as `dir_fd` (see FindEntryAt).
void NoteAddedAt(int dir_fd, const std::string& dir, const std::string& name);

// Forgets the listing of `dir` (after changes made to it by other means,
// such as deletes through a handle held on it): the next lookup reads it.
void ForgetListing(const std::string& dir);

// Forgets every listing (for tests that change directories behind the layer
// within one timestamp tick).
void ForgetListings();

}  // namespace dos::detail
