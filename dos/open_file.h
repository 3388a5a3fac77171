// Opening and creating host files by DOS name, with DOS's refusals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/error.h"

namespace dos::detail {

struct OpenedFile {
  DosError error = DosError::None;
  int fd = -1;
  std::string host_path;
  std::int64_t size_bytes = 0;
  std::uint64_t device = 0;  // with inode, tells handles of one file
  std::uint64_t inode = 0;
};

// Opens an existing file; for writing, a read-only file (no owner write
// bit) is refused with error 5 whoever runs the program. Without
// `follow_links`, or in a directory named by RefuseLinksIn (dos/in_place.h),
// a symbolic link at the name, and anything there that is not a plain
// file, is refused with error 5 and never opened through.
OpenedFile OpenExisting(std::string_view dos_name, bool for_writing, bool follow_links = true);

// OpenExisting for reading of the entry `leaf` (its host name) of the
// directory held open as `dir_fd`, whose host path is `host_dir`, links
// refused: nothing above it is looked up again.
OpenedFile OpenExistingAt(int dir_fd, const std::string& host_dir, const std::string& leaf);

// Creates the file or truncates it; refuses a read-only one with error 5.
// A new file always gets the owner's write bit. `follow_links` as above.
OpenedFile CreateTruncated(std::string_view dos_name, bool follow_links = true);

// Creates the file afresh, never through a link and never into a file that
// another name shares: whatever entry has the name (a work file left by a
// stop, a link, which goes without its target) is removed first, and the
// new file is created exclusively. A directory of that name is error 5.
OpenedFile CreateAfresh(std::string_view dos_name);

}  // namespace dos::detail
