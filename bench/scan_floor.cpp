// The floor of SCAN: the least work that writing its files can take. Reads
// every file of a directory that SCAN wrote into memory, then creates the
// same files (same names, same bytes) in a fresh directory with one open,
// write and close each, and prints the seconds that loop alone took.
// With "linked" each file is instead written without a name (O_TMPFILE in
// the target directory, opened once) and then linked to its name, the
// least work of publishing each file whole as SCAN does.
//
//   scan_floor SOURCE-DIR TARGET-DIR [linked]   (TARGET-DIR must not exist yet)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct File {
  std::string name;
  std::string bytes;
};

std::vector<File> ReadAll(const std::filesystem::path& dir) {
  std::vector<File> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const bool synced = argc == 4 && std::string(argv[3]) == "synced";
  const bool linked = synced || (argc == 4 && std::string(argv[3]) == "linked");
  if (argc != 3 && !linked) {
    std::fprintf(stderr, "usage: scan_floor SOURCE-DIR TARGET-DIR [linked|synced]\n");
    return 2;
  }
  const std::vector<File> files = ReadAll(argv[1]);
  if (::mkdir(argv[2], 0755) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  const std::string target = std::string(argv[2]) + "/";
  const int dir = ::open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    std::perror(argv[2]);
    return 1;
  }
  constexpr std::size_t BatchFiles = 2048;
  const int sync_fd = synced ? ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  std::size_t published = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const File& file : files) {
    if (linked) {
      const int fd = ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (fd < 0 || ::write(fd, file.bytes.data(), file.bytes.size()) != static_cast<ssize_t>(file.bytes.size()) ||
          ::linkat(AT_FDCWD, self.c_str(), dir, file.name.c_str(), AT_SYMLINK_FOLLOW) != 0 || ::close(fd) != 0) {
        std::perror(file.name.c_str());
        return 1;
      }
      if (synced && ++published % BatchFiles == 0 && ::syncfs(sync_fd) != 0) {
        std::perror("syncing");
        return 1;
      }
      continue;
    }
    const std::string path = target + file.name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, file.bytes.data(), file.bytes.size()) != static_cast<ssize_t>(file.bytes.size()) ||
        ::close(fd) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  if (synced && ::syncfs(sync_fd) != 0) {
    std::perror("syncing");
    return 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", took.count());
  return 0;
}
