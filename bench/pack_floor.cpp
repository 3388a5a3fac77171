// The floor of PACK: a plain pack of one board with the same output, byte
// for byte, and the same protocol. Reads the index in blocks of records,
// backward from the newest only as far as the newest MAX live messages
// reach, then forward; keeps what PACK keeps (those messages and, older,
// the permanent ones), copies each kept message's text and its index record
// with only the offset changed into the work files BASE.MT$ and BASE.ID$
// through 64 KB buffers written whole, syncs both, then renames the text's
// work file over the text file and the index's over the index, syncing the
// directory after each rename.
//
//   pack_floor DIR BASE MAX   (DIR holds BASE.IDX and BASE.MTX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t RecordSize = 248;
constexpr std::size_t BlockRecords = 256;
constexpr std::size_t Window = 64 * 1024;
constexpr std::uint16_t Deleted = 0x0001;
constexpr std::uint16_t Permanent = 0x0004;

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Output through one buffer, written when full (so every write but the
// last is 64 KB at a multiple of 64 KB) and at the end.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) { buffer_.reserve(Window); }
  void Append(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t take = std::min(count, Window - buffer_.size());
      buffer_.insert(buffer_.end(), bytes, bytes + take);
      bytes += take;
      count -= take;
      if (buffer_.size() == Window) Flush();
    }
  }
  void Flush() {
    Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  void Write(const std::uint8_t* bytes, std::size_t count) {
    if (count != 0 && ::write(fd_, bytes, count) != static_cast<ssize_t>(count)) Die("writing");
  }
  int fd_;
  std::vector<std::uint8_t> buffer_;
};

// Reads of the text file through one window.
class Input {
 public:
  explicit Input(int fd) : fd_(fd) {}
  const std::uint8_t* At(std::int64_t offset, std::size_t count) {
    if (offset < start_ || offset + static_cast<std::int64_t>(count) > start_ + static_cast<std::int64_t>(length_)) {
      buffer_.resize(count > Window ? count : Window);
      const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), offset);
      if (got < static_cast<ssize_t>(count)) Die("reading the text");
      start_ = offset;
      length_ = static_cast<std::size_t>(got);
    }
    return buffer_.data() + (offset - start_);
  }

 private:
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t start_ = 0;
  std::size_t length_ = 0;
};

std::uint16_t FlagsOf(const std::uint8_t* record) { return static_cast<std::uint16_t>(record[8] | record[9] << 8); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pack_floor DIR BASE MAX\n");
    return 2;
  }
  const std::string dir = argv[1], base = dir + "/" + argv[2];
  const std::size_t max = std::strtoul(argv[3], nullptr, 10);
  const int index = ::open((base + ".IDX").c_str(), O_RDONLY | O_CLOEXEC);
  const int text = ::open((base + ".MTX").c_str(), O_RDONLY | O_CLOEXEC);
  if (index < 0 || text < 0) Die(base);
  struct stat info {};
  if (::fstat(index, &info) != 0) Die("reading the index");
  const std::size_t records = static_cast<std::size_t>(info.st_size) / RecordSize;
  std::vector<std::uint8_t> block(BlockRecords * RecordSize);
  // Reads the block of records from `first` on (as many as there are).
  auto read_block = [&](std::size_t first) {
    const std::size_t bytes = std::min(BlockRecords, records - first) * RecordSize;
    if (::pread(index, block.data(), bytes, static_cast<off_t>(first * RecordSize)) != static_cast<ssize_t>(bytes)) {
      Die("reading the index");
    }
  };
  std::size_t keep_from = 0;
  if (records > max) {
    std::size_t counted = 0;
    keep_from = records;
    while (counted < max && keep_from > 0) {
      const std::size_t first = (keep_from - 1) / BlockRecords * BlockRecords;
      read_block(first);
      while (counted < max && keep_from > first) {
        if ((FlagsOf(block.data() + (--keep_from - first) * RecordSize) & Deleted) == 0) ++counted;
      }
    }
  }
  const int text_work = ::open((base + ".MT$").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const int index_work = ::open((base + ".ID$").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (text_work < 0 || index_work < 0) Die("creating the work files");
  Output text_out(text_work), index_out(index_work);
  Input text_in(text);
  std::int32_t written = 0;
  for (std::size_t first = 0; first < records; first += BlockRecords) {
    read_block(first);
    for (std::size_t n = first; n < records && n < first + BlockRecords; ++n) {
      std::uint8_t* record = block.data() + (n - first) * RecordSize;
      const std::uint16_t flags = FlagsOf(record);
      const bool kept = n < keep_from ? (flags & Permanent) != 0 : (flags & Deleted) == 0;
      if (!kept) continue;
      std::int32_t offset, length;
      std::memcpy(&offset, record, 4);
      std::memcpy(&length, record + 4, 4);
      text_out.Append(text_in.At(offset, static_cast<std::size_t>(length)), static_cast<std::size_t>(length));
      std::memcpy(record, &written, 4);
      index_out.Append(record, RecordSize);
      written += length;
    }
  }
  text_out.Flush();
  index_out.Flush();
  if (::fsync(text_work) != 0 || ::fsync(index_work) != 0) Die("syncing");
  ::close(text_work);
  ::close(index_work);
  ::close(text);
  ::close(index);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (::rename((base + ".MT$").c_str(), (base + ".MTX").c_str()) != 0 || ::fsync(dir_fd) != 0 ||
      ::rename((base + ".ID$").c_str(), (base + ".IDX").c_str()) != 0 || ::fsync(dir_fd) != 0) {
    Die("renaming");
  }
  return 0;
}
