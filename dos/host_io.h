// The one place where this layer calls the host. Every call that does I/O
// passes the fault seam (dos/fault.h): it is counted, and the k-th one can be
// made to fail with an injected DOS error. Calls return 0 or an error code:
// a host errno value, or an injected DOS error (see ErrorOf).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "dos/error.h"

namespace dos::host {

// What the failing call was doing; EIO means a read error on reading and a
// write error on writing, as DOS reports them.
enum class Direction { Other, Read, Write };

// Error codes at and above this value carry an injected DOS error.
constexpr int InjectedBase = 0x10000;

// The DOS error for an error code returned by the calls below.
DosError ErrorOf(int code, Direction direction = Direction::Other);

// Directory entries as the host returns them, in its order.
struct HostEntry {
  std::string name;
  unsigned char type = 0;  // the listing's DT_ type; DT_UNKNOWN (0) when it does not say
};

int Open(const std::string& path, int flags, int mode, int& fd);
int Close(int fd);
// Reads up to `count` bytes at `offset`, retrying short reads until the end
// of the file; `got` is the number read.
int ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset, std::size_t& got);
// Writes all `count` bytes at `offset`; a write that makes no progress is
// reported as ENOSPC.
int WriteAt(int fd, const void* buffer, std::size_t count, std::int64_t offset);
int Sync(int fd);
// Waits until everything written to the file system that holds a directory
// is on the disk (syncfs): the directory held open as `dir_fd` (from
// OpenDirectory), or the directory `path` when dir_fd is -1. One call in
// place of a sync of each new file and of the directory.
int SyncFileSystem(int dir_fd, const std::string& path);
// SyncFileSystem on a thread of its own, so that the caller goes on writing
// meanwhile: Start counts as the host operation (a fault injected there is
// what Wait returns), Wait waits for the sync and gives its result, and a
// file written after Start may or may not be covered. A sync still running
// is waited for when the object goes.
class BackgroundSync {
 public:
  BackgroundSync() = default;
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  ~BackgroundSync();

  void Start(int dir_fd, const std::string& path);
  bool Started() const { return started_; }
  // 0 when none was started.
  int Wait();

 private:
  std::thread thread_;
  bool started_ = false;
  int fd_ = -1;
  int result_ = 0;
  std::uint64_t begun_ = 0;  // the power-cut model's instant of the start
};
int FileStat(int fd, struct stat& info);
int FileChmod(int fd, mode_t mode);
int Unlink(const std::string& path);
int Rename(const std::string& from, const std::string& to);
int Chmod(const std::string& path, mode_t mode);
// Chmod and chown of the entry itself, never through a symbolic link.
int ChmodEntry(const std::string& path, mode_t mode);
int ChownEntry(const std::string& path, uid_t user, gid_t group);
int MakeDirectory(const std::string& path);
int SyncDirectory(const std::string& path);
// A directory search the caller asked for (find first/next).
int ReadDirectory(const std::string& path, std::vector<HostEntry>& entries);
int SetXattr(const std::string& path, const char* name, const std::string& value);
// Takes an exclusive advisory lock (flock) on the open file without
// waiting; EWOULDBLOCK when another open file holds one.
int LockExclusive(int fd);
// Opens a new regular file without a name in directory `dir` (O_TMPFILE),
// for writing; it vanishes when closed unless LinkUnnamed names it first.
int OpenUnnamed(const std::string& dir, int& fd);
// Gives a file from OpenUnnamed the name `path`; EEXIST when the name is
// taken (an existing entry is never replaced).
int LinkUnnamed(int fd, const std::string& path);
// Opens directory `path` as a handle for the calls ending in At below
// (O_PATH: it reads nothing and needs no read permission).
int OpenDirectory(const std::string& path, int& fd);
// OpenUnnamed and LinkUnnamed relative to a directory handle: the new file
// is made in the directory itself and named `name` there.
int OpenUnnamedAt(int dir_fd, int& fd);
int LinkUnnamedAt(int fd, int dir_fd, const std::string& name);
int UnlinkAt(int dir_fd, const std::string& name);
// Opens the entry `name` of a directory handle (flags as for Open).
int OpenAt(int dir_fd, const std::string& name, int flags, int& fd);
// A directory search through a directory handle (counted, as ReadDirectory).
int ReadDirectoryAt(int dir_fd, std::vector<HostEntry>& entries);
// Renames `from` to `to` unless `to` exists (EEXIST then), on file systems
// that can say so atomically and, by a hard link, on those that cannot.
int RenameNoReplace(const std::string& from, const std::string& to);

// Metadata queries: not counted, never failed by the seam. The listing
// cache reads directories through ListDirectory, so that the operations a
// test sweeps do not depend on what happens to be cached.
int ListDirectory(const std::string& path, std::vector<HostEntry>& entries);
int Stat(const std::string& path, struct stat& info);
int LinkStat(const std::string& path, struct stat& info);
// The same relative to a directory handle: the listing of the directory
// itself, and the entry `name` in it, its link not followed.
int ListDirectoryAt(int dir_fd, std::vector<HostEntry>& entries);
int LinkStatAt(int dir_fd, const std::string& name, struct stat& info);
// OpenDirectory and Close of a handle that only looks at a directory (held
// for listing and opening its entries), as the queries above are: a handle
// that cannot be had leaves the caller to go by names.
int HoldDirectory(const std::string& path, int& fd);
void ReleaseDirectory(int fd);
int StatAt(int dir_fd, const std::string& name, struct stat& info);
int GetXattr(const std::string& path, const char* name, std::string& value);
std::string WorkingDirectory();
// The clock that file time stamps are taken from, at its own coarse tick.
struct timespec CoarseNow();
std::string RealPath(const std::string& path);
// Sets the file creation mask; returns the old one (for tests).
mode_t SetUmask(mode_t mask);

}  // namespace dos::host
