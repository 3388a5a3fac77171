// Files as DOS programs see them: record files, untyped byte files and text
// files, opened by DOS names. All reading and writing is buffered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dos/error.h"

namespace dos {

enum class Access { Read, ReadWrite };

// What an open does with a symbolic link at the file's own name: Follow it
// (the sysop's own links in a BBS tree), or Refuse it in a directory that
// others fill, such as a network mail directory. Refused, a link, and
// anything else there that is not a plain file (a pipe, socket or device),
// fail the open with error 5 and are never opened through; links higher up
// the path are followed either way.
enum class Links { Follow, Refuse };

class HeldDirectory;

// A file of fixed-size records. A record size of 1 makes it an untyped byte
// file. Positions and sizes count whole records; a trailing part shorter than
// one record is not counted.
class RecordFile {
 public:
  RecordFile();
  ~RecordFile();  // closes without reporting errors; call Close() to see them
  RecordFile(RecordFile&&) noexcept;
  RecordFile& operator=(RecordFile&&) noexcept;

  // Expected-failure forms: return the DOS error and leave the file closed.
  [[nodiscard]] DosError TryOpen(std::string_view dos_name, std::size_t record_size,
                                 Access access = Access::ReadWrite, Links links = Links::Follow);
  [[nodiscard]] DosError TryCreate(std::string_view dos_name, std::size_t record_size,
                                   Links links = Links::Follow);
  // Opens the entry `leaf` (its host name, as listed) of a directory held
  // open for reading, links refused, without looking up the directories
  // above it; a directory not held open goes by the full name.
  [[nodiscard]] DosError TryOpenIn(const HeldDirectory& dir, std::string_view leaf, std::size_t record_size);
  // Creates the file afresh (a work file): an entry already under its name
  // is removed first (a link goes, never its target) and the new file is
  // created exclusively, never through a link, so no other name shares it.
  [[nodiscard]] DosError TryCreateAfresh(std::string_view dos_name, std::size_t record_size);

  // Run-time-error forms: throw RuntimeError on failure.
  void Open(std::string_view dos_name, std::size_t record_size, Access access = Access::ReadWrite,
            Links links = Links::Follow);
  void Create(std::string_view dos_name, std::size_t record_size, Links links = Links::Follow);

  bool IsOpen() const;
  std::size_t RecordSize() const;
  std::int64_t Size() const;       // whole records
  std::int64_t SizeBytes() const;  // bytes
  std::int64_t Position() const;   // record number of the next read or write
  void Seek(std::int64_t record);

  // Reads whole records at the current position; reading past the end is
  // run-time error 100 (disk read error).
  void Read(std::span<std::uint8_t> records);
  // Reads up to records.size() bytes' worth of whole records; returns the
  // number of records read (fewer at the end of the file).
  std::size_t ReadSome(std::span<std::uint8_t> records);
  // Writes whole records at the current position; a full disk is error 101.
  void Write(std::span<const std::uint8_t> records);

  // Takes an exclusive advisory lock on the file for as long as it stays
  // open, without waiting, so that two programs working on one BBS do not
  // overlap. Returns None when held, LockViolation when another program
  // holds it. When the file was replaced under its name after it was opened
  // (an atomic rewrite), it is opened again by its name and locked there, so
  // the lock always guards the file the name stands for.
  [[nodiscard]] DosError TryLockExclusive();

  void Flush();  // hands buffered writes to the host
  void Sync();   // Flush, then waits until the data is on the disk
  void Close();

  const std::string& DosName() const;
  const std::string& HostPath() const;

 private:
  enum class Creation { Truncate, TruncateNoLink, Afresh };
  DosError TryCreateAs(std::string_view dos_name, std::size_t record_size, Creation how);

  struct State;
  std::unique_ptr<State> state_;
};

// A text file. Written lines end in CR LF; on reading, CR LF, CR or LF each
// end a line, a line longer than 255 characters is cut to 255, and reading
// at the end of the file yields an empty line.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;

  [[nodiscard]] DosError TryOpenRead(std::string_view dos_name);
  [[nodiscard]] DosError TryCreate(std::string_view dos_name);
  // As RecordFile::TryCreateAfresh.
  [[nodiscard]] DosError TryCreateAfresh(std::string_view dos_name);
  void OpenRead(std::string_view dos_name);
  void Create(std::string_view dos_name);

  bool IsOpen() const;
  bool Eof();  // true when no byte is left to read
  std::string ReadLine();
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});

  void Flush();
  void Sync();
  void Close();

  const std::string& DosName() const;
  const std::string& HostPath() const;

 private:
  DosError TryCreateAs(std::string_view dos_name, bool afresh);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dos
