// POSIX implementation of the host calls, each one passing the fault seam.
#include "dos/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "dos/error_detail.h"
#include "dos/fault_state.h"

namespace dos::host {
namespace {

// Returns the injected error code for this operation, or 0.
int Injected() {
  DosError error = detail::CountOperation();
  return error == DosError::None ? 0 : InjectedBase + static_cast<int>(error);
}

int Result(int rc) { return rc < 0 ? errno : 0; }

DosError DosErrorOf(int code, Direction direction) {
  if (code >= InjectedBase) return static_cast<DosError>(code - InjectedBase);
  // A failed transfer is what DOS reports for it, whatever the host's reason.
  if (direction == Direction::Read) return DosError::DiskReadError;
  if (direction == Direction::Write) return DosError::DiskWriteError;
  return DosErrorFromErrno(code);
}

}  // namespace

DosError ErrorOf(int code, Direction direction) {
  const DosError error = DosErrorOf(code, direction);
  // Kept for the run-time error line, which gives the host's own reason.
  detail::NoteHostError(code, error);
  return error;
}

int Open(const std::string& path, int flags, int mode, int& fd) {
  fd = -1;
  if (int injected = Injected()) return injected;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int LockExclusive(int fd) {
  if (int injected = Injected()) return injected;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc < 0 && errno == EINTR);
  return Result(rc);
}

int OpenUnnamed(const std::string& dir, int& fd) {
  fd = -1;
  if (int injected = Injected()) return injected;
  do {
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int LinkUnnamed(int fd, const std::string& path) {
  if (int injected = Injected()) return injected;
  // Naming an open file by its descriptor without a privilege goes through
  // its /proc entry, following that link to the file itself.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int code = Result(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
  if (code == 0) detail::AfterLink(fd, -1, path);
  return code;
}

int OpenDirectory(const std::string& path, int& fd) {
  fd = -1;
  if (int injected = Injected()) return injected;
  do {
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int OpenUnnamedAt(int dir_fd, int& fd) {
  fd = -1;
  if (int injected = Injected()) return injected;
  do {
    fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int LinkUnnamedAt(int fd, int dir_fd, const std::string& name) {
  if (int injected = Injected()) return injected;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int code = Result(::linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW));
  if (code == 0) detail::AfterLink(fd, dir_fd, name);
  return code;
}

int UnlinkAt(int dir_fd, const std::string& name) {
  if (int injected = Injected()) return injected;
  return Result(::unlinkat(dir_fd, name.c_str(), 0));
}

int OpenAt(int dir_fd, const std::string& name, int flags, int& fd) {
  fd = -1;
  if (int injected = Injected()) return injected;
  do {
    fd = ::openat(dir_fd, name.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (int injected = Injected()) return injected;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // No atomic refusal here: a hard link refuses an existing name as well.
  if (::link(from.c_str(), to.c_str()) == 0) return Result(::unlink(from.c_str()));
  if (errno != EPERM && errno != ENOTSUP) return errno;
  // No hard links either (FAT): look, then rename.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return Result(::rename(from.c_str(), to.c_str()));
}

int Close(int fd) {
  int injected = Injected();
  int rc = ::close(fd);  // the descriptor is released even when the seam fails
  if (injected) return injected;
  return Result(rc);
}

int ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset, std::size_t& got) {
  got = 0;
  if (int injected = Injected()) return injected;
  auto* bytes = static_cast<char*>(buffer);
  // POSIX may return fewer bytes than asked before the end; keep reading.
  while (got < count) {
    ssize_t n = ::pread(fd, bytes + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteAt(int fd, const void* buffer, std::size_t count, std::int64_t offset) {
  if (int injected = Injected()) return injected;
  detail::BeforeWrite(fd);
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int Sync(int fd) {
  if (int injected = Injected()) return injected;
  const int code = Result(::fsync(fd));
  if (code == 0) detail::AfterSync(fd);
  return code;
}

int SyncFileSystem(int dir_fd, const std::string& path) {
  if (int injected = Injected()) return injected;
  // syncfs needs a descriptor that reads (a handle of OpenDirectory does not).
  const int fd = dir_fd >= 0 ? ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int code = Result(::syncfs(fd));
  if (code == 0) detail::AfterSyncFileSystem(fd);
  ::close(fd);
  return code;
}

BackgroundSync::~BackgroundSync() { (void)Wait(); }

void BackgroundSync::Start(int dir_fd, const std::string& path) {
  (void)Wait();
  started_ = true;
  result_ = Injected();
  if (result_ != 0) return;
  fd_ = dir_fd >= 0 ? ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                    : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    result_ = errno;
    return;
  }
  begun_ = detail::BeginSyncFileSystem();
  try {
    thread_ = std::thread([this] { result_ = Result(::syncfs(fd_)); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes): the sync is made here.
    result_ = Result(::syncfs(fd_));
  }
}

int BackgroundSync::Wait() {
  if (!started_) return 0;
  started_ = false;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) {
    if (result_ == 0) detail::AfterSyncFileSystem(fd_, begun_);
    ::close(fd_);
    fd_ = -1;
  }
  return result_;
}

int FileStat(int fd, struct stat& info) { return Result(::fstat(fd, &info)); }

int FileChmod(int fd, mode_t mode) {
  if (int injected = Injected()) return injected;
  return Result(::fchmod(fd, mode));
}

int Unlink(const std::string& path) {
  if (int injected = Injected()) return injected;
  return Result(::unlink(path.c_str()));
}

int Rename(const std::string& from, const std::string& to) {
  if (int injected = Injected()) return injected;
  return Result(::rename(from.c_str(), to.c_str()));
}

int Chmod(const std::string& path, mode_t mode) {
  if (int injected = Injected()) return injected;
  return Result(::chmod(path.c_str(), mode));
}

int ChmodEntry(const std::string& path, mode_t mode) {
  if (int injected = Injected()) return injected;
  return Result(::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW));
}

int ChownEntry(const std::string& path, uid_t user, gid_t group) {
  if (int injected = Injected()) return injected;
  return Result(::lchown(path.c_str(), user, group));
}

int MakeDirectory(const std::string& path) {
  if (int injected = Injected()) return injected;
  return Result(::mkdir(path.c_str(), 0777));  // the umask decides, as for new files
}

int SyncDirectory(const std::string& path) {
  if (int injected = Injected()) return injected;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = ::fsync(fd);
  int sync_errno = errno;
  ::close(fd);
  // Some file systems cannot sync a directory; the rename itself stands.
  if (rc < 0 && sync_errno != EINVAL && sync_errno != ENOTSUP) return sync_errno;
  return 0;
}

int ReadDirectory(const std::string& path, std::vector<HostEntry>& entries) {
  entries.clear();
  if (int injected = Injected()) return injected;
  return ListDirectory(path, entries);
}

namespace {

// Reads every entry but "." and ".." of an open directory, then closes it.
int ReadAndClose(DIR* dir, std::vector<HostEntry>& entries) {
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::move(name), entry->d_type});
  }
  int read_errno = errno;
  ::closedir(dir);
  return read_errno;
}

}  // namespace

int ListDirectory(const std::string& path, std::vector<HostEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return errno;
  return ReadAndClose(dir, entries);
}

int ListDirectoryAt(int dir_fd, std::vector<HostEntry>& entries) {
  entries.clear();
  int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int open_errno = errno;
    ::close(fd);
    return open_errno;
  }
  return ReadAndClose(dir, entries);
}

int ReadDirectoryAt(int dir_fd, std::vector<HostEntry>& entries) {
  entries.clear();
  if (int injected = Injected()) return injected;
  return ListDirectoryAt(dir_fd, entries);
}

int SetXattr(const std::string& path, const char* name, const std::string& value) {
  if (int injected = Injected()) return injected;
  return Result(::lsetxattr(path.c_str(), name, value.data(), value.size(), 0));
}

int Stat(const std::string& path, struct stat& info) { return Result(::stat(path.c_str(), &info)); }

int LinkStat(const std::string& path, struct stat& info) { return Result(::lstat(path.c_str(), &info)); }

int LinkStatAt(int dir_fd, const std::string& name, struct stat& info) {
  return Result(::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW));
}

int HoldDirectory(const std::string& path, int& fd) {
  do {
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

void ReleaseDirectory(int fd) { ::close(fd); }

int StatAt(int dir_fd, const std::string& name, struct stat& info) {
  return Result(::fstatat(dir_fd, name.c_str(), &info, 0));
}

int GetXattr(const std::string& path, const char* name, std::string& value) {
  char buffer[64];
  ssize_t n = ::lgetxattr(path.c_str(), name, buffer, sizeof buffer);
  if (n < 0) return errno;
  value.assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

std::string WorkingDirectory() {
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) {
    // A working directory that was removed must not quietly become the
    // root: every relative name, new data files included, would land there.
    Fail(DosError::PathNotFound, "reading", "the current directory");
  }
  std::string result = cwd;
  std::free(cwd);
  return result;
}

struct timespec CoarseNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

mode_t SetUmask(mode_t mask) { return ::umask(mask); }

}  // namespace dos::host
