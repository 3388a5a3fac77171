// Writing a new file unseen and giving it its name only when it is whole.
#include "dos/publish.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "dos/dos_path.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"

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
int Fill(int fd, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) {
    if (int code = host::WriteAt(fd, bytes.data(), bytes.size(), 0)) return code;
  }
  struct stat info {};
  if (int code = host::FileStat(fd, info)) return code;
  if ((info.st_mode & S_IWUSR) != 0) return 0;
  return host::FileChmod(fd, (info.st_mode & 07777) | S_IWUSR);
}

DosError ErrorOfLinking(int code) {
  return code == EEXIST ? DosError::FileExists : host::ErrorOf(code);
}

// The unnamed way: nothing of the file has a name until the link gives it
// the target's. nullopt when the host cannot make or name an unnamed file
// here (the file system lacks O_TMPFILE, /proc is not mounted); the work
// name is tried then.
std::optional<DosError> PublishUnnamed(const detail::Resolved& target, std::span<const std::uint8_t> bytes) {
  int fd = -1;
  if (work_names_only || host::OpenUnnamed(target.parent, fd) != 0) return std::nullopt;
  if (int code = Fill(fd, bytes)) {
    (void)host::Close(fd);  // the unnamed file goes with its descriptor
    return host::ErrorOf(code, host::Direction::Write);
  }
  const int linked = host::LinkUnnamed(fd, target.host_path);
  const int closed = host::Close(fd);
  if (linked == ENOENT) return std::nullopt;
  if (linked != 0) return ErrorOfLinking(linked);
  detail::NoteAdded(target.parent, target.leaf);
  if (closed != 0) {
    // The bytes may not all have reached the file: take the name back.
    if (host::Unlink(target.host_path) == 0) detail::NoteRemoved(target.parent, target.leaf);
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
                              std::span<const std::uint8_t> bytes) {
  const detail::Resolved work = detail::Resolve(PublishWorkName(dos_name));
  if (work.error != DosError::None) return work.error;
  // Never through a link, and never into a file another name shares: a
  // work file left by a stop is removed and made afresh.
  constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = -1;
  int code = host::Open(work.host_path, Flags, 0666, fd);
  if (code == EEXIST && host::Unlink(work.host_path) == 0) code = host::Open(work.host_path, Flags, 0666, fd);
  if (code != 0) return host::ErrorOf(code);
  detail::NoteAdded(work.parent, work.leaf);
  code = Fill(fd, bytes);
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

std::string PublishWorkName(std::string_view dos_name) {
  const std::size_t leaf = LeafStart(dos_name);
  const std::size_t dot = dos_name.rfind('.');
  const bool dotted = dot != std::string_view::npos && dot >= leaf;
  if (dotted && dot + 1 < dos_name.size() && dos_name.back() != '$') {
    std::string work(dos_name);
    work.back() = '$';
    return work;
  }
  return std::string(dos_name.substr(0, dotted ? dot : dos_name.size())) + ".$$$";
}

DosError TryPublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes) {
  const detail::Resolved target = detail::Resolve(dos_name);
  if (target.error != DosError::None) return target.error;
  if (!target.parent_exists) return DosError::PathNotFound;
  if (target.exists) return DosError::FileExists;
  if (std::optional<DosError> done = PublishUnnamed(target, bytes)) return *done;
  return PublishUnderWorkName(target, dos_name, bytes);
}

void PublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes) {
  const DosError error = TryPublishNewFile(dos_name, bytes);
  if (error == DosError::None) return;
  const bool writing = error == DosError::DiskWriteError;
  Fail(error, writing ? "writing" : "creating", dos_name, detail::Resolve(dos_name).host_path);
}

int RemoveUnpublished(std::string_view pattern) {
  const std::string work_pattern = PublishWorkName(pattern);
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
