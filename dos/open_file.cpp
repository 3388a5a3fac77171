// Open and create with DOS semantics on top of the host calls.
#include "dos/open_file.h"

#include <fcntl.h>

#include <cerrno>

#include "dos/dos_path.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"

namespace dos::detail {
namespace {

// Directories, and pipes or sockets named like data files (opening a pipe
// would wait for its other end), are refused as DOS refuses a directory.
bool NotAFile(const struct stat& info) {
  return S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

// Refusals DOS makes that the host may not (root may write anything).
DosError CheckWritable(const std::string& host_path) {
  struct stat info {};
  if (host::Stat(host_path, info) != 0) return DosError::None;  // let open report it
  if (NotAFile(info)) return DosError::AccessDenied;
  if ((info.st_mode & S_IWUSR) == 0) return DosError::AccessDenied;
  return DosError::None;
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
DosError TakeSize(OpenedFile& file, bool made_here) {
  struct stat info {};
  if (int code = host::FileStat(file.fd, info)) return host::ErrorOf(code);
  if (NotAFile(info)) return DosError::AccessDenied;
  if (made_here && (info.st_mode & S_IWUSR) == 0) {
    if (int code = host::FileChmod(file.fd, (info.st_mode & 07777) | S_IWUSR)) return host::ErrorOf(code);
  }
  file.size_bytes = info.st_size;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
  return DosError::None;
}

OpenedFile Finish(OpenedFile file, bool made_here = false) {
  DosError error = TakeSize(file, made_here);
  if (error != DosError::None) {
    (void)host::Close(file.fd);
    return Failed(error, file.host_path);
  }
  return file;
}

}  // namespace

OpenedFile OpenExisting(std::string_view dos_name, bool for_writing) {
  Resolved resolved = Resolve(dos_name);
  if (resolved.error != DosError::None) return Failed(resolved.error, {});
  if (!resolved.exists) return Failed(MissingError(resolved), resolved.host_path);
  if (for_writing) {
    DosError refusal = CheckWritable(resolved.host_path);
    if (refusal != DosError::None) return Failed(refusal, resolved.host_path);
  }
  OpenedFile file;
  file.host_path = resolved.host_path;
  // O_NONBLOCK keeps a FIFO of that name from blocking the open until a
  // writer comes (it is then refused); on regular files it changes nothing.
  int code = host::Open(file.host_path, (for_writing ? O_RDWR : O_RDONLY) | O_NONBLOCK, 0, file.fd);
  if (code != 0) return Failed(code == ENOENT ? MissingError(resolved) : host::ErrorOf(code), file.host_path);
  return Finish(std::move(file));
}

OpenedFile CreateTruncated(std::string_view dos_name) {
  Resolved resolved = Resolve(dos_name);
  if (resolved.error != DosError::None) return Failed(resolved.error, {});
  if (!resolved.parent_exists) return Failed(DosError::PathNotFound, resolved.host_path);
  if (resolved.exists) {
    DosError refusal = CheckWritable(resolved.host_path);
    if (refusal != DosError::None) return Failed(refusal, resolved.host_path);
  }
  OpenedFile file;
  file.host_path = resolved.host_path;
  int code = host::Open(file.host_path, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK, 0666, file.fd);
  if (code != 0) return Failed(code == ENOENT ? DosError::PathNotFound : host::ErrorOf(code), file.host_path);
  if (!resolved.exists) NoteAdded(resolved.parent, resolved.leaf);
  return Finish(std::move(file), !resolved.exists);
}

}  // namespace dos::detail
