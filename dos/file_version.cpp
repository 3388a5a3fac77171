#include "dos/file_version.h"

#include "dos/error.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"

namespace dos {
namespace {

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A whole-second stamp may come from a file system that keeps two-second
// times; a finer one from a clock whose tick is at most 10 ms.
std::int64_t TickOf(std::int64_t stamp_ns) { return stamp_ns % 1'000'000'000 == 0 ? 2'000'000'000 : 10'000'000; }

}  // namespace

std::optional<FileVersion> VersionOf(std::string_view dos_name) {
  std::string path;
  try {
    path = HostPath(dos_name);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  return VersionOfHost(path);
}

std::optional<FileVersion> VersionOfHost(const std::string& path) {
  const std::int64_t now = Nanoseconds(host::CoarseNow());
  struct stat info {};
  if (host::Stat(path, info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileVersion version;
  version.device = static_cast<std::uint64_t>(info.st_dev);
  version.inode = static_cast<std::uint64_t>(info.st_ino);
  version.size = static_cast<std::int64_t>(info.st_size);
  version.modified_ns = Nanoseconds(info.st_mtim);
  version.settled = now >= version.modified_ns + TickOf(version.modified_ns);
  return version;
}

}  // namespace dos
