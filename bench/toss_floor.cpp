// The floor of TOSS: the least work that taking a directory of stored
// message files into one message base can take. Lists the directory once,
// then for each *.msg file opens it through the directory's handle, reads
// it whole, closes it, appends its text (the bytes after the 190-byte
// header) to the text file and a 248-byte index record to the index file,
// and writes the 2-byte mark: six host calls a file. Every 2,048 files, as
// TOSS's batches do, the text, the index and the mark are synced.
//
//   toss_floor MAIL-DIR OUT-DIR   (OUT-DIR must not exist yet)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t HeaderSize = 190;
constexpr std::size_t RecordSize = 248;
constexpr std::size_t BatchFiles = 2048;

bool IsMessageName(const char* name) {
  const std::size_t length = std::strlen(name);
  return length > 4 && strcasecmp(name + length - 4, ".msg") == 0;
}

int Create(int dir, const char* name) { return ::openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }

bool SyncAll(int text, int index, int mark) { return ::fsync(text) == 0 && ::fsync(index) == 0 && ::fsync(mark) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: toss_floor MAIL-DIR OUT-DIR\n");
    return 2;
  }
  if (::mkdir(argv[2], 0755) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  const int mail = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int out = ::open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (mail < 0 || out < 0) {
    std::perror("opening the directories");
    return 1;
  }
  std::vector<std::string> names;
  DIR* listing = ::fdopendir(::dup(mail));
  while (dirent* entry = ::readdir(listing)) {
    if (IsMessageName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  const int text = Create(out, "ECHO.MTX");
  const int index = Create(out, "ECHO.IDX");
  const int mark = Create(out, "HI-WATER.MRK");
  if (text < 0 || index < 0 || mark < 0) {
    std::perror("creating the base");
    return 1;
  }
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::uint8_t record[RecordSize] = {};
  std::int64_t text_end = 0;
  std::uint16_t number = 0;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const int fd = ::openat(mail, names[n].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
    if (got < 0 || ::close(fd) != 0) {
      std::perror(names[n].c_str());
      return 1;
    }
    const std::size_t body = static_cast<std::size_t>(got) > HeaderSize ? static_cast<std::size_t>(got) - HeaderSize : 0;
    std::memcpy(record, &text_end, 4);
    std::memcpy(record + 4, &body, 4);
    ++number;
    if (::write(text, buffer.data() + HeaderSize, body) != static_cast<ssize_t>(body) ||
        ::write(index, record, RecordSize) != static_cast<ssize_t>(RecordSize) ||
        ::pwrite(mark, &number, 2, 0) != 2) {
      std::perror("appending");
      return 1;
    }
    text_end += static_cast<std::int64_t>(body);
    if ((n + 1) % BatchFiles == 0 && !SyncAll(text, index, mark)) {
      std::perror("syncing");
      return 1;
    }
  }
  if (!SyncAll(text, index, mark) || ::close(text) != 0 || ::close(index) != 0 || ::close(mark) != 0) {
    std::perror("closing");
    return 1;
  }
  return 0;
}
