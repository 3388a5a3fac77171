// Directory listings sorted by folded name, checked against the directory's
// modification time on every lookup (one stat per directory, no rescan).
//
// Stamps come from a coarse clock, so a name that arrives within the same
// tick as our look leaves the time as it was. A listing read once the
// clock had passed the directory's stamp is complete: any later change
// gets a later stamp (taking the stamps to come from this machine's clock,
// as on a local file system). A listing read within the stamp's tick may miss such
// a newcomer; until the tick is over a missing name is probed on the host,
// and after it the directory is listed once more. Our own creates, deletes
// and renames are written into the listing and keep it as complete as it
// was (the programs take themselves for the only writer while they run).
#include "dos/name_cache.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/host_io.h"

namespace dos::detail {
namespace {

// Where a directory is looked at: through its host path, or through a
// handle held open on it (whose listing is still kept under its path).
struct Source {
  const std::string& path;
  int fd = -1;
};

int StatOf(const Source& dir, struct stat& info) {
  return dir.fd >= 0 ? host::FileStat(dir.fd, info) : host::Stat(dir.path, info);
}

int ListOf(const Source& dir, std::vector<host::HostEntry>& names) {
  return dir.fd >= 0 ? host::ListDirectoryAt(dir.fd, names) : host::ListDirectory(dir.path, names);
}

int LinkStatOf(const Source& dir, const std::string& name, struct stat& info) {
  return dir.fd >= 0 ? host::LinkStatAt(dir.fd, name, info) : host::LinkStat(JoinHost(dir.path, name), info);
}

// (folded name, host name), ordered by folded name first.
using Entry = std::pair<std::string, std::string>;

struct Listing {
  struct timespec mtime {};
  dev_t device = 0;
  ino_t inode = 0;
  bool own_stamp = false;         // mtime was taken after our own change
  bool complete = false;          // read after the stamp's tick was over
  struct timespec read_again {};  // when an incomplete listing is read again
  std::set<Entry> entries;
};

// Never destroyed: a program's exit does not wait for the names of its
// largest directories to be freed one by one.
std::unordered_map<std::string, Listing>& Listings() {
  static auto& listings = *new std::unordered_map<std::string, Listing>;
  return listings;
}

bool SameStamp(const Listing& listing, const struct stat& info) {
  return listing.mtime.tv_sec == info.st_mtim.tv_sec && listing.mtime.tv_nsec == info.st_mtim.tv_nsec &&
         listing.device == info.st_dev && listing.inode == info.st_ino;
}

void TakeStamp(Listing& listing, const struct stat& info) {
  listing.mtime = info.st_mtim;
  listing.device = info.st_dev;
  listing.inode = info.st_ino;
}

bool NotBefore(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

// The moment after which no change can get `stamp` any more: a whole-second
// stamp may come from a file system that keeps two-second times (FAT); a
// finer one from a clock whose tick (or the file system's step) is at most
// 10 ms.
struct timespec TickEnd(const struct timespec& stamp) {
  struct timespec end = stamp;
  if (stamp.tv_nsec == 0) {
    end.tv_sec += 2;
    return end;
  }
  end.tv_nsec += 10'000'000;
  if (end.tv_nsec >= 1'000'000'000) {
    end.tv_nsec -= 1'000'000'000;
    end.tv_sec += 1;
  }
  return end;
}

// Reads the directory into `listing`; false with the reason in `lookup`.
bool ReadListing(const Source& dir, const struct stat& info, Listing& listing, Lookup& lookup) {
  // Our own stamp on a directory unchanged since: the listing is as
  // complete as our record of it.
  bool own = listing.own_stamp && SameStamp(listing, info);
  struct timespec now = host::CoarseNow();  // taken before the read begins
  std::vector<host::HostEntry> names;
  if (int code = ListOf(dir, names)) {
    lookup.outcome = Lookup::Outcome::Failed;
    lookup.error = code == EACCES || code == EPERM ? DosError::None : host::ErrorOf(code);
    return false;
  }
  // Sorted first, the entries go into the set each at its end, with no
  // search for their place.
  std::vector<Entry> sorted;
  sorted.reserve(names.size());
  for (auto& entry : names) sorted.emplace_back(FoldName(entry.name), std::move(entry.name));
  std::sort(sorted.begin(), sorted.end());
  listing.entries = std::set<Entry>(std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()));
  TakeStamp(listing, info);
  listing.read_again = TickEnd(info.st_mtim);
  listing.complete = own || NotBefore(now, listing.read_again);
  listing.own_stamp = own;
  return true;
}

// The up-to-date listing of `dir`, or nullptr with the reason in `lookup`.
Listing* CurrentListing(const Source& dir, Lookup& lookup) {
  struct stat info {};
  auto& listings = Listings();
  if (StatOf(dir, info) != 0 || !S_ISDIR(info.st_mode)) {
    listings.erase(dir.path);
    lookup.outcome = Lookup::Outcome::NoDirectory;
    return nullptr;
  }
  Listing& listing = listings[dir.path];
  if (SameStamp(listing, info) && (listing.complete || !NotBefore(host::CoarseNow(), listing.read_again))) {
    return &listing;
  }
  if (!ReadListing(dir, info, listing, lookup)) {
    listings.erase(dir.path);
    return nullptr;
  }
  return &listing;
}

// After our own change the directory's time moves on: take the new stamp so
// that the change is not mistaken for one made behind our back.
void RestampAfterOwnChange(const Source& dir, Listing& listing) {
  struct stat info {};
  if (StatOf(dir, info) != 0) return;
  TakeStamp(listing, info);
  listing.own_stamp = true;
}

// A name missing from a listing read within its stamp's tick may have come
// after the read. The spellings that tools use (as given, all upper, all
// lower) are checked on the host; a mixed-case newcomer is seen once the
// listing is read again after the tick.
std::optional<std::string> FindUnlisted(const Source& dir, const std::string& exact) {
  std::string lower = exact;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string candidates[] = {exact, FoldName(exact), lower};
  for (std::size_t i = 0; i < 3; ++i) {
    bool repeated = (i >= 1 && candidates[i] == candidates[0]) || (i == 2 && candidates[2] == candidates[1]);
    struct stat info {};
    if (!repeated && LinkStatOf(dir, candidates[i], info) == 0) return candidates[i];
  }
  return std::nullopt;
}

Lookup FindEntryIn(const Source& dir, std::string_view name) {
  Lookup lookup;
  Listing* listing = CurrentListing(dir, lookup);
  std::string exact(name);
  if (listing == nullptr) {
    if (lookup.outcome != Lookup::Outcome::Failed || lookup.error != DosError::None) return lookup;
    // Listing refused, searching allowed: only the exact spelling can be found.
    struct stat info {};
    bool found = LinkStatOf(dir, exact, info) == 0;
    return Lookup{found ? Lookup::Outcome::Found : Lookup::Outcome::Missing, found ? exact : "", DosError::None};
  }
  std::string folded = FoldName(name);
  auto first = listing->entries.lower_bound(Entry{folded, std::string()});
  if (first == listing->entries.end() || first->first != folded) {
    if (listing->complete) return lookup;
    std::optional<std::string> late = FindUnlisted(dir, exact);
    if (!late) return lookup;
    listing->entries.emplace(folded, *late);
    return Lookup{Lookup::Outcome::Found, *late, DosError::None};
  }
  bool exact_listed = listing->entries.count(Entry{folded, exact}) != 0;
  return Lookup{Lookup::Outcome::Found, exact_listed ? exact : first->second, DosError::None};
}

void NoteAddedIn(const Source& dir, const std::string& name) {
  auto found = Listings().find(dir.path);
  if (found == Listings().end()) return;
  found->second.entries.emplace(FoldName(name), name);
  RestampAfterOwnChange(dir, found->second);
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

Lookup FindEntry(const std::string& dir, std::string_view name) { return FindEntryIn(Source{dir}, name); }

Lookup FindEntryAt(int dir_fd, const std::string& dir, std::string_view name) {
  return FindEntryIn(Source{dir, dir_fd}, name);
}

void NoteAdded(const std::string& dir, const std::string& name) { NoteAddedIn(Source{dir}, name); }

void NoteAddedAt(int dir_fd, const std::string& dir, const std::string& name) {
  NoteAddedIn(Source{dir, dir_fd}, name);
}

void NoteRemoved(const std::string& dir, const std::string& name) {
  auto found = Listings().find(dir);
  if (found == Listings().end()) return;
  found->second.entries.erase(Entry{FoldName(name), name});
  RestampAfterOwnChange(Source{dir}, found->second);
}

void ForgetListing(const std::string& dir) { Listings().erase(dir); }

void ForgetListings() { Listings().clear(); }

}  // namespace dos::detail
