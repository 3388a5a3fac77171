// The fault seam: a counter of host I/O operations and an optional failure.
#include "dos/fault.h"

#include "dos/fault_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace dos {
namespace {

struct FaultState {
  bool counting = false;
  std::uint64_t count = 0;
  std::uint64_t fail_at = 0;
  DosError error = DosError::None;
  std::uint64_t cut_at = 0;
  std::string journal;
};

// What the disk holds of each file written since its last sync: its name
// when first written, and its bytes then.
struct Unsynced {
  std::string path;
  std::vector<char> bytes;
  std::uint64_t written = 0;  // the write generation of its latest write
};

// Counts the writes of the run, so that a sync begun at one instant covers
// only the files written before it.
std::uint64_t& WriteGeneration() {
  static std::uint64_t generation = 0;
  return generation;
}

std::map<std::pair<dev_t, ino_t>, Unsynced>& UnsyncedFiles() {
  static std::map<std::pair<dev_t, ino_t>, Unsynced> files;
  return files;
}

bool KeyOf(int fd, std::pair<dev_t, ino_t>& key) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  key = {info.st_dev, info.st_ino};
  return true;
}

// Writes the journal of a power cut and ends the process.
[[noreturn]] void CutPower(const std::string& journal) {
  if (std::FILE* out = std::fopen(journal.c_str(), "wb")) {
    for (const auto& [key, file] : UnsyncedFiles()) {
      const std::uint64_t sizes[2] = {file.path.size(), file.bytes.size()};
      std::fwrite(sizes, sizeof sizes, 1, out);
      if (!file.path.empty()) std::fwrite(file.path.data(), 1, file.path.size(), out);
      if (!file.bytes.empty()) std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
    }
    std::fclose(out);
  }
  ::_exit(0);
}

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

namespace detail {

DosError CountOperation() {
  FaultState& state = State();
  if (!state.counting) return DosError::None;
  ++state.count;
  if (state.cut_at != 0 && state.count == state.cut_at) CutPower(state.journal);
  if (state.fail_at != 0 && state.count == state.fail_at) return state.error;
  return DosError::None;
}

void BeforeWrite(int fd) {
  if (State().cut_at == 0) return;
  std::pair<dev_t, ino_t> key;
  if (!KeyOf(fd, key)) return;
  const std::uint64_t generation = ++WriteGeneration();
  if (const auto known = UnsyncedFiles().find(key); known != UnsyncedFiles().end()) {
    known->second.written = generation;
    return;
  }
  Unsynced file;
  file.written = generation;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  if (length > 0) file.path.assign(path, static_cast<std::size_t>(length));
  struct stat info {};
  (void)::fstat(fd, &info);
  file.bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < file.bytes.size()) {
    const ssize_t n = ::pread(fd, file.bytes.data() + got, file.bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.bytes.resize(got);
  UnsyncedFiles().emplace(key, std::move(file));
}

void AfterSync(int fd) {
  if (State().cut_at == 0) return;
  std::pair<dev_t, ino_t> key;
  if (KeyOf(fd, key)) UnsyncedFiles().erase(key);
}

std::uint64_t BeginSyncFileSystem() { return WriteGeneration(); }

void AfterSyncFileSystem(int fd, std::uint64_t begun) {
  if (State().cut_at == 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  // A file written again since the sync began may not hold those bytes on
  // the disk: it keeps what it held before.
  std::erase_if(UnsyncedFiles(), [&](const auto& file) {
    return file.first.first == info.st_dev && file.second.written <= begun;
  });
}

void AfterSyncFileSystem(int fd) { AfterSyncFileSystem(fd, WriteGeneration()); }

void AfterLink(int fd, int dir_fd, const std::string& name) {
  if (State().cut_at == 0) return;
  std::pair<dev_t, ino_t> key;
  if (!KeyOf(fd, key)) return;
  const auto file = UnsyncedFiles().find(key);
  if (file == UnsyncedFiles().end()) return;
  // Written while it had no name: the journal names it as linked.
  file->second.path = name;
  if (dir_fd < 0) return;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(dir_fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  if (length > 0) file->second.path = std::string(path, static_cast<std::size_t>(length)) + "/" + name;
}

}  // namespace detail

namespace testing {

void FailOperation(std::uint64_t k, DosError error) {
  State() = FaultState{true, 0, k, error, 0, {}};
}

std::uint64_t OperationCount() { return State().count; }

void ResetFaults() {
  State() = FaultState{};
  UnsyncedFiles().clear();
}

void CutPowerAt(std::uint64_t k, const std::string& journal) {
  State() = FaultState{true, 0, 0, DosError::None, k, journal};
  UnsyncedFiles().clear();
}

}  // namespace testing
}  // namespace dos
