// HI-WATER.MRK: the highest message number of a network mail directory that
// has already been written out or taken in, a 16-bit word in a file of
// exactly two bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/message_files.h"
#include "dos/file.h"
#include "dos/in_place.h"

namespace board {

constexpr std::string_view HighWaterName = "HI-WATER.MRK";
// A missing mark is made under this name and then renamed, so that it never
// exists shorter than its word.
constexpr std::string_view MarkWorkName = "HI-WATER.MR$";

// The mark file is only ever opened as a plain file with one name: a
// symbolic link, a second hard link (a file that also lives elsewhere), a
// pipe, a device or a directory named HI-WATER.MRK is never followed, read
// or written; each call below that meets one stops with run-time error 5
// naming it. A missing mark is created whole.

enum class MarkCondition {
  Missing,
  Sound,         // a plain file of exactly two bytes with one link
  Damaged,       // a plain file of any other size: its word cannot be trusted
  SymbolicLink,
  HardLink,
  NotAFile,
};

struct MarkState {
  MarkCondition Condition = MarkCondition::Missing;
  std::int64_t Size = 0;      // bytes, for a plain file
  std::uint16_t Value = 0;    // the mark, when Sound
};

// What the directory's mark is, read-only.
MarkState InspectMark(std::string_view dir);

// Why the directory's mark is never opened (a symbolic link, a hard link,
// not a plain file), or None when it is a plain file with one link or
// missing.
dos::Refusal MarkRefusal(std::string_view dir);
dos::Refusal RefusalOf(MarkCondition condition);

// The row cell of a file refused for `refusal`: "HI-WATER.MRK is a link",
// "GENERAL.IDX is a hard link", "... not a file".
std::string RefusedFileCell(std::string_view file_name, dos::Refusal refusal);

// The highest message number of the files, at least 1.
std::uint16_t HighestMessageNumber(const std::vector<MessageFile>& files);

// True when the directory holds numbered stored message files and the mark
// lies above every one of them: files numbered below it may never have
// been taken in.
bool IsStale(std::uint16_t mark, const std::vector<MessageFile>& files);

// Whether TOSS can go by the mark: a damaged or stale one cannot say which
// files were taken in (the board's record says it instead).
enum class MarkTrust { Trusted, Damaged, Stale };
MarkTrust TrustOf(const MarkState& mark, const std::vector<MessageFile>& files);
std::string_view TrustName(MarkTrust trust);  // "damaged", "stale"

// Sets the mark to the highest message number in the directory, at least
// 1; creates the mark file when it is missing and writes a damaged one
// whole.
void SetHighWaterFromFiles(std::string_view dir);
// The same from a listing already taken.
void SetHighWaterFromFiles(std::string_view dir, const std::vector<MessageFile>& files);

// The mark; a missing mark file is created holding 1.
std::uint16_t ReadHighWater(std::string_view dir);

// Raises the mark by one (65535 wraps to 0), stores it and returns it. The
// mark file must exist.
std::uint16_t NextMessageNumber(std::string_view dir);

// Writes value as the mark of an existing mark file.
void StoreHighWater(std::string_view dir, std::uint16_t value);

// Writes a sound mark holding `value` in place of whatever plain file is
// there (or none), written whole (dos::WriteWhole): made and synced under
// the work name, then renamed over.
void WriteSoundMark(std::string_view dir, std::uint16_t value);

// Removes a work file of the mark that a stop left behind. True when there
// was one.
bool RemoveStrayMarkWork(std::string_view dir);

// The mark of one directory held open while a board is scanned or tossed:
// each Next() is NextMessageNumber without opening the file again. The
// raised mark is handed to the host before Next() returns, so it is stored
// before the message file of that number is created.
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
  // Waits until the stored mark is on the disk.
  void Sync();
  void Close();

 private:
  dos::RecordFile file_;
  std::uint16_t value_ = 0;
};

}  // namespace board
