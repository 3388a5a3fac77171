// HI-WATER.MRK: the highest message number of a network mail directory that
// has already been written out or taken in (the first 16-bit word).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "mail/message_dir.h"

namespace mail {

constexpr std::string_view HighWaterName = "HI-WATER.MRK";

// The mark file is only ever opened as a plain file: a symbolic link (or a
// pipe, a device, a directory) named HI-WATER.MRK is never followed, read or
// written; each call below that meets one stops with run-time error 5
// naming it. A missing mark is created whole: written under a work name,
// then renamed, so that it never exists shorter than its word.

// Why the directory's mark cannot be used ("a symbolic link", "not a plain
// file"), or empty when it is a plain file or missing.
std::string_view MarkRefusal(std::string_view dir);

// The highest non-negative message number of the files, at least 1.
std::uint16_t HighestMessageNumber(const std::vector<MessageFile>& files);

// Sets the mark to the highest non-negative message number in the
// directory, at least 1; creates the mark file when it is missing.
void SetHighWaterFromFiles(std::string_view dir);
// The same from a listing already taken: TOSS passes the files it worked
// through, so that a file the mailer drops into the directory meanwhile is
// not counted as dealt with before it was tossed.
void SetHighWaterFromFiles(std::string_view dir, const std::vector<MessageFile>& files);

// The mark; a missing mark file is created holding 1.
std::uint16_t ReadHighWater(std::string_view dir);

// Raises the mark by one (65535 wraps to 0), stores it and returns it. The
// mark file must exist.
std::uint16_t NextMessageNumber(std::string_view dir);

// Writes value as the mark of an existing mark file (bytes after the first
// word stay as they are).
void StoreHighWater(std::string_view dir, std::uint16_t value);

// The mark of one directory held open while a board is scanned: each Next()
// is NextMessageNumber without opening the file again. The raised mark is
// handed to the host before Next() returns, so it is stored before the
// message file of that number is created.
class HighWaterCounter {
 public:
  HighWaterCounter() = default;
  // Opens the mark file (it must exist) and reads the mark.
  explicit HighWaterCounter(std::string_view dir);
  // Opens the mark file, creating it holding 1 when missing, and reads the
  // mark. AccessDenied, with nothing opened or made, when the mark is a
  // link or not a plain file (MarkRefusal says which); other failures are
  // run-time errors.
  [[nodiscard]] dos::DosError TryOpenOrCreate(std::string_view dir);
  std::uint16_t Value() const { return value_; }
  std::uint16_t Next();
  // Sets the mark to `value`, handed to the host before it returns.
  void Store(std::uint16_t value);
  void Close();

 private:
  dos::RecordFile file_;
  std::uint16_t value_ = 0;
};

}  // namespace mail
