// The floor of TOSS: the least work that taking a directory of stored
// message files into one message base can take, with the same protocol of
// batches that makes TOSS take each file exactly once across a power cut.
// Lists the directory once, then for each *.msg file opens it through the
// directory's handle, reads it whole and closes it: three host calls a
// file. Its text (the bytes after the 190-byte header) is appended to the
// text file 64 KB at a time; its 248-byte index record and its 28-byte
// entry of the record of exchanged messages wait for the end of the batch.
// Every 2,048 files, as TOSS's batches do, the text is synced, then the
// entries written and synced, then the index records written and synced,
// then the 2-byte mark and the record's count of confirmed entries written.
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
constexpr std::size_t EntrySize = 28;
constexpr std::size_t BatchFiles = 2048;
constexpr std::size_t TextWrite = 64 * 1024;

bool IsMessageName(const char* name) {
  const std::size_t length = std::strlen(name);
  return length > 4 && strcasecmp(name + length - 4, ".msg") == 0;
}

int Create(int dir, const char* name) { return ::openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }

// Writes the bytes gathered at the end of the file and forgets them.
bool Append(int fd, std::vector<std::uint8_t>& bytes) {
  const bool written = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  bytes.clear();
  return written;
}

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
  const int record = Create(out, "ECHO.DUP");
  const int mark = Create(out, "HI-WATER.MRK");
  if (text < 0 || index < 0 || record < 0 || mark < 0) {
    std::perror("creating the base");
    return 1;
  }
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::vector<std::uint8_t> texts, records, entries;
  std::uint8_t index_record[RecordSize] = {};
  std::int64_t text_end = 0;
  std::uint32_t number = 0;
  auto commit = [&] {
    const std::uint16_t word = static_cast<std::uint16_t>(number);
    return Append(text, texts) && ::fsync(text) == 0 && Append(record, entries) && ::fsync(record) == 0 &&
           Append(index, records) && ::fsync(index) == 0 && ::pwrite(mark, &word, 2, 0) == 2 &&
           ::pwrite(record, &number, 4, 8) == 4;
  };
  for (std::size_t n = 0; n < names.size(); ++n) {
    const int fd = ::openat(mail, names[n].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
    if (got < 0 || ::close(fd) != 0) {
      std::perror(names[n].c_str());
      return 1;
    }
    const std::size_t body = static_cast<std::size_t>(got) > HeaderSize ? static_cast<std::size_t>(got) - HeaderSize : 0;
    std::memcpy(index_record, &text_end, 4);
    std::memcpy(index_record + 4, &body, 4);
    ++number;
    texts.insert(texts.end(), buffer.begin() + HeaderSize, buffer.begin() + static_cast<std::ptrdiff_t>(HeaderSize + body));
    records.insert(records.end(), index_record, index_record + RecordSize);
    entries.insert(entries.end(), index_record, index_record + EntrySize);
    text_end += static_cast<std::int64_t>(body);
    if (texts.size() >= TextWrite && !Append(text, texts)) {
      std::perror("appending");
      return 1;
    }
    if ((n + 1) % BatchFiles == 0 && !commit()) {
      std::perror("syncing");
      return 1;
    }
  }
  if (!commit() || ::close(text) != 0 || ::close(index) != 0 || ::close(record) != 0 || ::close(mark) != 0) {
    std::perror("closing");
    return 1;
  }
  return 0;
}
