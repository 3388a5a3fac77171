// Open and create with DOS semantics on top of the host calls.
#include "dos/open_file.h"

#include <fcntl.h>

#include <cerrno>

#include "dos/dos_path.h"
#include "dos/host_io.h"
#include "dos/in_place.h"
#include "dos/name_cache.h"

namespace dos::detail {
namespace {

// Directories, and pipes or sockets named like data files (opening a pipe
// would wait for its other end), are refused as DOS refuses a directory.
bool NotAFile(const struct stat& info) {
  return S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

// Whether an entry may be opened at all: with links refused, only a plain
// file (no link, pipe, socket or device) may.
bool Refused(const struct stat& info, bool follow_links) {
  return NotAFile(info) || (!follow_links && !S_ISREG(info.st_mode));
}

// Refusals DOS makes that the host may not (root may write anything), and
// entries that would redirect the write (dos/in_place.h).
DosError CheckWritable(const std::string& host_path, bool follow_links) {
  if (InPlaceRefusalOf(host_path, follow_links) != Refusal::None) return DosError::AccessDenied;
  struct stat info {};
  int code = follow_links ? host::Stat(host_path, info) : host::LinkStat(host_path, info);
  if (code != 0) return DosError::None;  // let open report it
  if (Refused(info, follow_links)) return DosError::AccessDenied;
  if ((info.st_mode & S_IWUSR) == 0) return DosError::AccessDenied;
  return DosError::None;
}

// The open flags: O_NONBLOCK keeps a FIFO of that name from blocking the
// open until its other end comes (it is then refused); on regular files it
// changes nothing. Refusing links, O_NOFOLLOW makes the open itself fail on
// a link put there after the checks, and O_NOCTTY keeps a terminal device
// from becoming ours before it is refused.
int OpenFlags(int access, bool follow_links) {
  return access | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW | O_NOCTTY);
}

// The DOS error of a failed host open; a link refused by O_NOFOLLOW is
// access denied, as for any other entry that is not a plain file.
DosError OpenError(int code, bool follow_links, DosError missing) {
  if (code == ENOENT) return missing;
  if (!follow_links && code == ELOOP) return DosError::AccessDenied;
  return host::ErrorOf(code);
}

OpenedFile Failed(DosError error, std::string host_path) {
  OpenedFile file;
  file.error = error;
  file.host_path = std::move(host_path);
  return file;
}

// Takes the open file's size and identity; a file we have just created
// (`made_here`) also gets the owner's write bit that a restrictive umask
// took away, so that DOS does not see it read-only.
DosError TakeSize(OpenedFile& file, bool made_here, bool follow_links) {
  struct stat info {};
  if (int code = host::FileStat(file.fd, info)) return host::ErrorOf(code);
  if (Refused(info, follow_links)) return DosError::AccessDenied;
  if (made_here && (info.st_mode & S_IWUSR) == 0) {
    if (int code = host::FileChmod(file.fd, (info.st_mode & 07777) | S_IWUSR)) return host::ErrorOf(code);
  }
  file.size_bytes = info.st_size;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
  return DosError::None;
}

OpenedFile Finish(OpenedFile file, bool follow_links, bool made_here = false) {
  DosError error = TakeSize(file, made_here, follow_links);
  if (error != DosError::None) {
    (void)host::Close(file.fd);
    return Failed(error, file.host_path);
  }
  return file;
}

}  // namespace

OpenedFile OpenExisting(std::string_view dos_name, bool for_writing, bool follow_links) {
  Resolved resolved = Resolve(dos_name);
  if (resolved.error != DosError::None) return Failed(resolved.error, {});
  follow_links = follow_links && !LinksRefusedIn(resolved.parent);
  if (!resolved.exists) return Failed(MissingError(resolved), resolved.host_path);
  if (for_writing) {
    DosError refusal = CheckWritable(resolved.host_path, follow_links);
    if (refusal != DosError::None) return Failed(refusal, resolved.host_path);
  }
  OpenedFile file;
  file.host_path = resolved.host_path;
  int code = host::Open(file.host_path, OpenFlags(for_writing ? O_RDWR : O_RDONLY, follow_links), 0, file.fd);
  if (code != 0) return Failed(OpenError(code, follow_links, MissingError(resolved)), file.host_path);
  return Finish(std::move(file), follow_links);
}

OpenedFile OpenExistingAt(int dir_fd, const std::string& host_dir, const std::string& leaf) {
  OpenedFile file;
  file.host_path = JoinHost(host_dir, leaf);
  int code = host::OpenAt(dir_fd, leaf, OpenFlags(O_RDONLY, false), file.fd);
  if (code != 0) return Failed(OpenError(code, false, DosError::FileNotFound), file.host_path);
  return Finish(std::move(file), false);
}

OpenedFile CreateTruncated(std::string_view dos_name, bool follow_links) {
  Resolved resolved = Resolve(dos_name);
  if (resolved.error != DosError::None) return Failed(resolved.error, {});
  follow_links = follow_links && !LinksRefusedIn(resolved.parent);
  if (!resolved.parent_exists) return Failed(DosError::PathNotFound, resolved.host_path);
  if (resolved.exists) {
    DosError refusal = CheckWritable(resolved.host_path, follow_links);
    if (refusal != DosError::None) return Failed(refusal, resolved.host_path);
  }
  OpenedFile file;
  file.host_path = resolved.host_path;
  int code = host::Open(file.host_path, OpenFlags(O_RDWR | O_CREAT | O_TRUNC, follow_links), 0666, file.fd);
  if (code != 0) return Failed(OpenError(code, follow_links, DosError::PathNotFound), file.host_path);
  if (!resolved.exists) NoteAdded(resolved.parent, resolved.leaf);
  return Finish(std::move(file), follow_links, !resolved.exists);
}

OpenedFile CreateAfresh(std::string_view dos_name) {
  Resolved resolved = Resolve(dos_name);
  if (resolved.error != DosError::None) return Failed(resolved.error, {});
  if (!resolved.parent_exists) return Failed(DosError::PathNotFound, resolved.host_path);
  if (resolved.exists) {
    struct stat info {};
    if (host::LinkStat(resolved.host_path, info) == 0 && S_ISDIR(info.st_mode)) {
      return Failed(DosError::AccessDenied, resolved.host_path);
    }
    if (int code = host::Unlink(resolved.host_path); code != 0 && code != ENOENT) {
      return Failed(host::ErrorOf(code), resolved.host_path);
    }
    NoteRemoved(resolved.parent, resolved.leaf);
  }
  OpenedFile file;
  file.host_path = resolved.host_path;
  constexpr int Flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY;
  int code = host::Open(file.host_path, Flags, 0666, file.fd);
  // EEXIST: an entry put there since it was removed; it is not taken over.
  if (code == EEXIST) return Failed(DosError::AccessDenied, file.host_path);
  if (code != 0) return Failed(OpenError(code, false, DosError::PathNotFound), file.host_path);
  NoteAdded(resolved.parent, resolved.leaf);
  return Finish(std::move(file), false, true);
}

}  // namespace dos::detail
