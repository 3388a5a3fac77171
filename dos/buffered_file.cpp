// The buffer window of an open file.
#include "dos/buffered_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "dos/host_io.h"

namespace dos::detail {

namespace {

struct FileKey {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& key) const { return std::hash<std::uint64_t>()(key.inode * 31 + key.device); }
};

std::unordered_map<FileKey, std::vector<BufferedFile*>, FileKeyHash>& OpenHandles() {
  static std::unordered_map<FileKey, std::vector<BufferedFile*>, FileKeyHash> handles;
  return handles;
}

}  // namespace

BufferedFile::BufferedFile(OpenedFile opened, std::string dos_name, bool writable)
    : fd_(opened.fd),
      device_(opened.device),
      inode_(opened.inode),
      dos_name_(std::move(dos_name)),
      host_path_(std::move(opened.host_path)),
      writable_(writable),
      size_(opened.size_bytes) {
  Register();
}

// The map's elements stay where they are while the map grows, so each
// handle keeps a pointer to its file's list instead of looking it up on
// every write.
std::vector<BufferedFile*>& BufferedFile::Siblings() { return *siblings_; }

void BufferedFile::Register() {
  siblings_ = &OpenHandles()[FileKey{device_, inode_}];
  siblings_->push_back(this);
}

void BufferedFile::Unregister() {
  if (siblings_ == nullptr) return;
  std::erase(*siblings_, this);
  if (siblings_->empty()) OpenHandles().erase(FileKey{device_, inode_});
  siblings_ = nullptr;
}

void BufferedFile::FlushSiblings() {
  for (BufferedFile* other : Siblings()) {
    if (other != this) other->Flush();
  }
}

// What another handle holds of the file is about to go out of date.
void BufferedFile::BeforeWrite() {
  if (Siblings().size() == 1) return;
  for (BufferedFile* other : Siblings()) {
    if (other == this) continue;
    other->Flush();
    other->window_length_ = 0;
  }
}

void BufferedFile::AfterWrite() {
  if (Siblings().size() == 1) return;
  for (BufferedFile* other : Siblings()) other->size_ = std::max(other->size_, size_);
}

BufferedFile::~BufferedFile() {
  try {
    Close();
  } catch (const RuntimeError&) {
    // Closing without Close(): the caller chose not to hear about errors.
  }
}

void BufferedFile::Stop(DosError error, const char* operation) const {
  Fail(error, operation, dos_name_, host_path_);
}

bool BufferedFile::InWindow(std::int64_t offset) const {
  return offset >= window_start_ && offset < window_start_ + static_cast<std::int64_t>(window_length_);
}

// The window's bytes are always read or written before they are handed out.
void BufferedFile::EnsureBuffer() {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(Capacity);
}

void BufferedFile::Load(std::int64_t offset) {
  Flush();
  FlushSiblings();
  EnsureBuffer();
  window_start_ = offset;
  window_length_ = 0;
  // Nothing past the known end is ever handed out: asking for it would only
  // cost the host one more read that finds the end.
  auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(Capacity, size_ - offset));
  std::size_t got = 0;
  if (int code = host::ReadAt(fd_, buffer_.get(), wanted, offset, got)) {
    Stop(host::ErrorOf(code, host::Direction::Read), "reading");
  }
  window_length_ = got;
}

// Reads `count` bytes at `offset` from the host straight into `out`, past
// the window, which keeps what it holds (its own writes handed over first).
std::size_t BufferedFile::ReadPast(std::int64_t offset, std::uint8_t* out, std::size_t count) {
  Flush();
  FlushSiblings();
  std::size_t got = 0;
  if (int code = host::ReadAt(fd_, out, count, offset, got)) Stop(host::ErrorOf(code, host::Direction::Read), "reading");
  return got;
}

std::size_t BufferedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0) Stop(DosError::FileNotOpen, "reading");
  std::size_t done = 0;
  while (done < out.size()) {
    std::int64_t at = offset + static_cast<std::int64_t>(done);
    if (at >= size_) break;
    auto left = static_cast<std::size_t>(std::min<std::int64_t>(out.size() - done, size_ - at));
    if (!InWindow(at) && left >= Capacity) {
      // A piece as large as the window: copying it through the window
      // would only cost one more copy of every byte.
      std::size_t got = ReadPast(at, out.data() + done, left);
      done += got;
      if (got < left) break;  // the file is shorter on the host than we knew
      continue;
    }
    if (!InWindow(at)) Load(at);
    if (!InWindow(at)) break;  // the file is shorter on the host than we knew
    auto in_window = static_cast<std::size_t>(at - window_start_);
    std::size_t count = std::min({window_length_ - in_window, out.size() - done,
                                  static_cast<std::size_t>(size_ - at)});
    std::memcpy(out.data() + done, buffer_.get() + in_window, count);
    done += count;
  }
  return done;
}

void BufferedFile::WritePast(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  Flush();
  window_length_ = 0;  // it may hold bytes that are now written over
  if (int code = host::WriteAt(fd_, bytes.data(), bytes.size(), offset)) {
    Stop(host::ErrorOf(code, host::Direction::Write), "writing");
  }
  size_ = std::max(size_, offset + static_cast<std::int64_t>(bytes.size()));
}

void BufferedFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) Stop(DosError::FileNotOpen, "writing");
  BeforeWrite();
  if (bytes.size() >= Capacity) {
    // As large as the window: straight to the host, as ReadAt reads.
    WritePast(offset, bytes);
    AfterWrite();
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::int64_t at = offset + static_cast<std::int64_t>(done);
    std::int64_t window_end = window_start_ + static_cast<std::int64_t>(window_length_);
    if (!buffer_ || at < window_start_ || at > window_end ||
        at >= window_start_ + static_cast<std::int64_t>(Capacity)) {
      Flush();
      EnsureBuffer();
      window_start_ = at;
      window_length_ = 0;
    }
    auto in_window = static_cast<std::size_t>(at - window_start_);
    std::size_t count = std::min(Capacity - in_window, bytes.size() - done);
    std::memcpy(buffer_.get() + in_window, bytes.data() + done, count);
    if (dirty_begin_ == dirty_end_) {
      dirty_begin_ = in_window;
      dirty_end_ = in_window + count;
    } else {
      dirty_begin_ = std::min(dirty_begin_, in_window);
      dirty_end_ = std::max(dirty_end_, in_window + count);
    }
    window_length_ = std::max(window_length_, in_window + count);
    size_ = std::max(size_, at + static_cast<std::int64_t>(count));
    done += count;
  }
  AfterWrite();
}

bool BufferedFile::TryLockExclusive() {
  if (fd_ < 0) Stop(DosError::FileNotOpen, "locking");
  int code = host::LockExclusive(fd_);
  if (code == EWOULDBLOCK) return false;
  if (code != 0) Stop(host::ErrorOf(code), "locking");
  return true;
}

bool BufferedFile::StillAtPath() const {
  struct stat info {};
  if (host::Stat(host_path_, info) != 0) return false;
  return static_cast<std::uint64_t>(info.st_dev) == device_ && static_cast<std::uint64_t>(info.st_ino) == inode_;
}

void BufferedFile::Flush() {
  if (dirty_begin_ == dirty_end_) return;
  std::size_t begin = dirty_begin_;
  std::size_t end = dirty_end_;
  dirty_begin_ = dirty_end_ = 0;  // reported once, not again at close
  if (int code = host::WriteAt(fd_, buffer_.get() + begin, end - begin,
                               window_start_ + static_cast<std::int64_t>(begin))) {
    Stop(host::ErrorOf(code, host::Direction::Write), "writing");
  }
}

void BufferedFile::Sync() {
  if (fd_ < 0) Stop(DosError::FileNotOpen, "writing");
  Flush();
  if (int code = host::Sync(fd_)) Stop(host::ErrorOf(code, host::Direction::Write), "writing");
}

void BufferedFile::Close() {
  if (fd_ < 0) return;
  DosError error = DosError::None;
  const char* operation = "writing";
  try {
    Flush();
  } catch (const RuntimeError& failure) {
    error = failure.Error();
  }
  Unregister();
  int code = host::Close(fd_);
  fd_ = -1;
  if (error == DosError::None && code != 0) {
    error = host::ErrorOf(code, host::Direction::Write);
    operation = "closing";
  }
  if (error != DosError::None) Stop(error, operation);
}

}  // namespace dos::detail
