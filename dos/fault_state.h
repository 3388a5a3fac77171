// The fault seam as the host calls see it.
#pragma once

#include <cstdint>
#include <string>

#include "dos/error.h"

namespace dos::detail {

// Counts one host I/O operation; returns the error to inject, or None.
DosError CountOperation();

// The power-cut model (testing::CutPowerAt): told of each write before it
// is made, of each sync once it is done (of one file, or of the whole file
// system that holds the open file or directory `fd`), and of an unnamed
// file given its name (`name` in the directory held open as `dir_fd`, or
// the path `name` when dir_fd is -1).
void BeforeWrite(int fd);
void AfterSync(int fd);
void AfterSyncFileSystem(int fd);
// A sync of a file system that runs while the run goes on: begun at the
// instant that BeginSyncFileSystem gives, it covers the files written
// before then, once AfterSyncFileSystem is told of its end.
std::uint64_t BeginSyncFileSystem();
void AfterSyncFileSystem(int fd, std::uint64_t begun);
void AfterLink(int fd, int dir_fd, const std::string& name);

}  // namespace dos::detail
