// An open host file with one buffer window for reading and writing, so that
// a record or a line costs no system call of its own. Handles open on one
// file at once see each other's writes, as unbuffered DOS handles do: a
// write first hands the other handles' pending writes to the host and drops
// their windows, and a read from the host first hands theirs over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/open_file.h"

namespace dos::detail {

class BufferedFile {
 public:
  BufferedFile(OpenedFile opened, std::string dos_name, bool writable);
  ~BufferedFile();  // closes; errors are not reported
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  std::int64_t Size() const { return size_; }
  bool Writable() const { return writable_; }
  const std::string& DosName() const { return dos_name_; }
  const std::string& HostPath() const { return host_path_; }

  // Copies up to out.size() bytes from `offset`; fewer at the end of the
  // file. A host read failure is run-time error 100.
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out);
  // Writes the bytes at `offset` (beyond the end extends the file). A host
  // write failure (full disk) is run-time error 101.
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);

  // Exclusive advisory lock held until the file is closed; false when
  // another open file holds it. Other host failures are run-time errors.
  bool TryLockExclusive();
  // True when the host path still names this open file (it was not
  // replaced or removed since it was opened).
  bool StillAtPath() const;

  void Flush();
  void Sync();
  void Close();  // flushes and closes; reports the first error

 private:
  static constexpr std::size_t Capacity = 64 * 1024;

  bool InWindow(std::int64_t offset) const;
  void Load(std::int64_t offset);
  // A piece at least as large as the window goes between the host and the
  // caller's bytes directly, without a copy through the window.
  std::size_t ReadPast(std::int64_t offset, std::uint8_t* out, std::size_t count);
  void WritePast(std::int64_t offset, std::span<const std::uint8_t> bytes);
  [[noreturn]] void Stop(DosError error, const char* operation) const;
  std::vector<BufferedFile*>& Siblings();  // every open handle of this file
  void Register();
  void Unregister();
  void FlushSiblings();
  void BeforeWrite();
  void AfterWrite();

  int fd_;
  std::uint64_t device_;
  std::uint64_t inode_;
  std::vector<BufferedFile*>* siblings_ = nullptr;  // every open handle of this file
  std::string dos_name_;
  std::string host_path_;
  bool writable_;
  std::int64_t size_;
  void EnsureBuffer();
  std::unique_ptr<std::uint8_t[]> buffer_;  // Capacity bytes once used, never zero-filled
  std::int64_t window_start_ = 0;
  std::size_t window_length_ = 0;
  std::size_t dirty_begin_ = 0;
  std::size_t dirty_end_ = 0;
};

}  // namespace dos::detail
