// Writing a new file unseen and giving it its name only when it is whole.
#include "dos/publish.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "dos/dos_path.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"
#include "dos/whole_file.h"

namespace dos {
namespace {

bool work_names_only = false;

// Where the file name of a DOS name (or pattern) begins.
std::size_t LeafStart(std::string_view dos_name) {
  const std::size_t separator = dos_name.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// Writes the bytes at the start of a new file and gives it the owner's
// write bit that a restrictive umask took away, as a created file gets.
// `write_bit_known`: an earlier file of the same directory (same umask,
// same default permissions) was found with the bit, so this one has it too;
// set when this file is found with it. A failure of the source (a
// RuntimeError) is thrown on; the caller drops the file.
int Fill(int fd, const PieceSource& pieces, bool& write_bit_known) {
  std::int64_t at = 0;
  for (std::span<const std::uint8_t> piece; !(piece = pieces()).empty(); at += static_cast<std::int64_t>(piece.size())) {
    if (int code = host::WriteAt(fd, piece.data(), piece.size(), at)) return code;
  }
  if (write_bit_known) return 0;
  struct stat info {};
  if (int code = host::FileStat(fd, info)) return code;
  if ((info.st_mode & S_IWUSR) != 0) {
    write_bit_known = true;
    return 0;
  }
  return host::FileChmod(fd, (info.st_mode & 07777) | S_IWUSR);
}

// Fill, closing the descriptor when the source fails (an unnamed file goes
// with it).
int FillOrClose(int fd, const PieceSource& pieces, bool& write_bit_known) {
  try {
    return Fill(fd, pieces, write_bit_known);
  } catch (...) {
    (void)host::Close(fd);
    throw;
  }
}

// The bytes as a source of one piece.
PieceSource OnePiece(std::span<const std::uint8_t> bytes) {
  return [bytes, given = false]() mutable {
    if (given) return std::span<const std::uint8_t>();
    given = true;
    return bytes;
  };
}

DosError ErrorOfLinking(int code) {
  return code == EEXIST ? DosError::FileExists : host::ErrorOf(code);
}

// Where an unnamed file is made and named: a directory by its path, or a
// directory held open (`dir_fd`), for which the names above it are not
// looked up again.
struct Place {
  int dir_fd = -1;   // -1: by path
  std::string dir;   // the directory's host path
  std::string name;  // the new file's name in it
  std::string path;  // both joined, by path
};

int OpenUnnamedIn(const Place& place, int& fd) {
  return place.dir_fd < 0 ? host::OpenUnnamed(place.dir, fd) : host::OpenUnnamedAt(place.dir_fd, fd);
}

int LinkUnnamedIn(const Place& place, int fd) {
  return place.dir_fd < 0 ? host::LinkUnnamed(fd, place.path) : host::LinkUnnamedAt(fd, place.dir_fd, place.name);
}

// The unnamed way: nothing of the file has a name until the link gives it
// its own. nullopt when the host cannot make or name an unnamed file here
// (the file system lacks O_TMPFILE, /proc is not mounted); the caller goes
// by the work name then. `write_bit_known` as for Fill.
std::optional<DosError> PublishUnnamed(const Place& place, const PieceSource& pieces, bool& write_bit_known) {
  int fd = -1;
  if (OpenUnnamedIn(place, fd) != 0) return std::nullopt;
  if (int code = FillOrClose(fd, pieces, write_bit_known)) {
    (void)host::Close(fd);  // the unnamed file goes with its descriptor
    return host::ErrorOf(code, host::Direction::Write);
  }
  const int linked = LinkUnnamedIn(place, fd);
  const int closed = host::Close(fd);
  if (linked == ENOENT) return std::nullopt;
  if (linked != 0) return ErrorOfLinking(linked);
  if (place.dir_fd < 0) {
    detail::NoteAdded(place.dir, place.name);
  } else {
    detail::NoteAddedAt(place.dir_fd, place.dir, place.name);
  }
  if (closed != 0) {
    // The bytes may not all have reached the file: take the name back.
    const int removed = place.dir_fd < 0 ? host::Unlink(place.path) : host::UnlinkAt(place.dir_fd, place.name);
    if (removed == 0) detail::NoteRemoved(place.dir, place.name);
    return host::ErrorOf(closed, host::Direction::Write);
  }
  return DosError::None;
}

// Removes a work file that did not take its name.
void Abandon(const detail::Resolved& work) {
  if (host::Unlink(work.host_path) == 0) detail::NoteRemoved(work.parent, work.leaf);
}

// The work-name way: written under the work name, then renamed to the
// target unless the target has appeared meanwhile.
DosError PublishUnderWorkName(const detail::Resolved& target, std::string_view dos_name,
                              const PieceSource& pieces) {
  const detail::Resolved work = detail::Resolve(WorkNameOf(dos_name));
  if (work.error != DosError::None) return work.error;
  // Never through a link, and never into a file another name shares: a
  // work file left by a stop is removed and made afresh.
  constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = -1;
  int code = host::Open(work.host_path, Flags, 0666, fd);
  if (code == EEXIST && host::Unlink(work.host_path) == 0) code = host::Open(work.host_path, Flags, 0666, fd);
  if (code != 0) return host::ErrorOf(code);
  detail::NoteAdded(work.parent, work.leaf);
  bool write_bit_known = false;
  try {
    code = Fill(fd, pieces, write_bit_known);
  } catch (...) {
    (void)host::Close(fd);
    Abandon(work);
    throw;
  }
  const int closed = host::Close(fd);
  if (code == 0) code = closed;
  if (code != 0) {
    Abandon(work);
    return host::ErrorOf(code, host::Direction::Write);
  }
  if (int renamed = host::RenameNoReplace(work.host_path, target.host_path)) {
    Abandon(work);
    return ErrorOfLinking(renamed);
  }
  detail::NoteRemoved(work.parent, work.leaf);
  detail::NoteAdded(target.parent, target.leaf);
  return DosError::None;
}

}  // namespace

PublishDirectory::~PublishDirectory() { Close(); }

void PublishDirectory::Open(std::string_view dos_dir) {
  Close();
  dos_dir_ = dos_dir;
  if (!dos_dir_.empty() && dos_dir_.back() != '\\' && dos_dir_.back() != '/' && dos_dir_.back() != ':') {
    dos_dir_ += '\\';
  }
  write_bit_known_ = false;
  const detail::Resolved dir = detail::Resolve(dos_dir_);
  if (work_names_only || dir.error != DosError::None || !dir.exists) return;
  host_dir_ = dir.host_path;
  if (host::OpenDirectory(host_dir_, fd_) != 0) fd_ = -1;
}

DosError PublishDirectory::PublishByName(std::string_view leaf, const PieceSource& pieces) const {
  return TryPublishNewFilePieces(dos_dir_ + std::string(leaf), pieces);
}

DosError PublishDirectory::TryPublish(std::string_view leaf, std::span<const std::uint8_t> bytes) {
  return TryPublishPieces(leaf, OnePiece(bytes));
}

DosError PublishDirectory::TryPublishPieces(std::string_view leaf, const PieceSource& pieces) {
  if (fd_ < 0) return PublishByName(leaf, pieces);
  const detail::Lookup lookup = detail::FindEntryAt(fd_, host_dir_, leaf);
  switch (lookup.outcome) {
    case detail::Lookup::Outcome::Found: return DosError::FileExists;
    case detail::Lookup::Outcome::NoDirectory: return DosError::PathNotFound;
    case detail::Lookup::Outcome::Failed: return lookup.error;
    case detail::Lookup::Outcome::Missing: break;
  }
  const Place place{fd_, host_dir_, detail::NewCase(std::string(leaf)), {}};
  if (std::optional<DosError> done = PublishUnnamed(place, pieces, write_bit_known_)) return *done;
  // A host without unnamed files here: this file, and the next, by name.
  Close();
  return PublishByName(leaf, pieces);
}

// The host path to sync: the one held, or the directory looked up again
// when it is not held.
std::string PublishDirectory::HostDirToSync(DosError& error) const {
  error = DosError::None;
  if (fd_ >= 0) return host_dir_;
  const detail::Resolved dir = detail::Resolve(dos_dir_);
  error = dir.error;
  return dir.host_path;
}

DosError PublishDirectory::TrySync() {
  DosError error = DosError::None;
  const std::string host_dir = HostDirToSync(error);
  if (error != DosError::None) return error;
  const int code = host::SyncFileSystem(fd_, host_dir);
  return code == 0 ? DosError::None : host::ErrorOf(code, host::Direction::Write);
}

void PublishDirectory::StartSync() {
  const std::string host_dir = HostDirToSync(sync_error_);
  if (sync_error_ == DosError::None) sync_.Start(fd_, host_dir);
}

DosError PublishDirectory::FinishSync() {
  if (sync_error_ != DosError::None) return std::exchange(sync_error_, DosError::None);
  const int code = sync_.Wait();
  return code == 0 ? DosError::None : host::ErrorOf(code, host::Direction::Write);
}

void PublishDirectory::Close() {
  (void)sync_.Wait();
  if (fd_ >= 0) (void)host::Close(fd_);
  fd_ = -1;
}

DosError TryPublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes) {
  return TryPublishNewFilePieces(dos_name, OnePiece(bytes));
}

DosError TryPublishNewFilePieces(std::string_view dos_name, const PieceSource& pieces) {
  const detail::Resolved target = detail::Resolve(dos_name);
  if (target.error != DosError::None) return target.error;
  if (!target.parent_exists) return DosError::PathNotFound;
  if (target.exists) return DosError::FileExists;
  bool write_bit_known = false;
  const Place place{-1, target.parent, target.leaf, target.host_path};
  if (!work_names_only) {
    if (std::optional<DosError> done = PublishUnnamed(place, pieces, write_bit_known)) return *done;
  }
  return PublishUnderWorkName(target, dos_name, pieces);
}

void PublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes) {
  const DosError error = TryPublishNewFile(dos_name, bytes);
  if (error == DosError::None) return;
  const bool writing = error == DosError::DiskWriteError;
  Fail(error, writing ? "writing" : "creating", dos_name, detail::Resolve(dos_name).host_path);
}

int RemoveUnpublished(std::string_view pattern) {
  const std::string work_pattern = WorkNameOf(pattern);
  const std::string dir = work_pattern.substr(0, LeafStart(work_pattern));
  int removed = 0;
  for (const DirEntry& entry : FindAll(work_pattern, attr::AnyFile)) {
    const std::string name = dir + entry.name;
    // A stop before the file got its write bit leaves it read-only.
    if (entry.attributes != 0) (void)TrySetAttributes(name, 0);
    if (TryDelete(name) == DosError::None) ++removed;
  }
  return removed;
}

namespace testing {
void PublishUnderWorkNames(bool on) { work_names_only = on; }
}  // namespace testing

}  // namespace dos
