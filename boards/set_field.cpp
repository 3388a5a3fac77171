// `set`: one field of one board, written whole under the lock quimail takes.
#include <algorithm>
#include <string>

#include "boards/board_list.h"
#include "boards/commands.h"
#include "boards/stop.h"
#include "boards/text_form.h"
#include "console/console.h"
#include "console/work_file.h"
#include "dos/filesystem.h"
#include "board/mark.h"

namespace boards {

namespace {

// Takes BOARDS.DAT's lock, or stops while a quimail run holds it.
void LockBoardList(BoardList& list) {
  const dos::DosError error = list.File.TryLockExclusive();
  if (error == dos::DosError::LockViolation) {
    throw Stop(status::Locked, "BOARDS.DAT is locked by another program (a quimail run?): " + Where(list.BoardsName) +
                                   "; nothing changed");
  }
  if (error != dos::DosError::None) dos::Fail(error, "locking", list.BoardsName, list.File.HostPath());
}

bool IsRoot(std::string_view dir) { return dir == "\\" || (dir.size() == 3 && dir[1] == ':'); }

// Makes each missing directory of `dir` (a DOS directory text ending in a
// backslash), the outermost first, and HI-WATER.MRK holding 1 when missing.
void PrepareMailDirectory(std::ostream& out, std::string_view dir) {
  for (std::size_t end = dir.find('\\'); end != std::string_view::npos; end = dir.find('\\', end + 1)) {
    const std::string_view level = dir.substr(0, end + 1);
    if (IsRoot(level) || dos::Exists(level)) continue;
    if (const dos::DosError error = dos::TryMakeDirectory(level); error != dos::DosError::None) {
      throw Stop(static_cast<int>(error),
                 "directory not created: " + dos::DescribeFailure(level, error) + "; BOARDS.DAT unchanged");
    }
    out << "Created directory " << Where(level) << '\n';
  }
  const std::string mark = std::string(dir) + std::string(board::HighWaterName);
  if (dos::Exists(mark)) return;
  (void)board::ReadHighWater(dir);  // creates the mark holding 1
  out << "Created " << Where(mark) << " holding 1\n";
}

// Writes the list under a work name beside it, syncs it and puts it in
// place in one step; a failure or an interrupt meanwhile removes the work
// file.
void ReplaceBoardList(const std::string& boards_name, const std::vector<std::uint8_t>& bytes) {
  const std::string work_name = boards_name.substr(0, boards_name.size() - 4) + ".$$$";
  dos::RecordFile work;
  work.Create(work_name, 1);
  console::WorkFileGuard guard(work_name);
  work.Write(bytes);
  work.Sync();
  work.Close();
  dos::Replace(work_name, boards_name);
  guard.Keep();
}

std::string Shown(std::string_view value) { return value.empty() ? "empty" : ShownText(value); }

}  // namespace

int SetField(std::ostream& out, std::int32_t number, Field field, std::string_view value) {
  records::BoardRecord probe;
  if (const std::string refusal = StoreField(probe, field, value); !refusal.empty()) {
    throw Stop(status::Usage, "\"" + ShownText(value) + "\" refused: " + refusal);
  }
  // A stop signal now waits until BOARDS.DAT is whole again.
  console::DeferStopSignals();
  BoardList list = OpenBoardList(dos::Access::ReadWrite);
  LockBoardList(list);
  std::vector<std::uint8_t> bytes = ReadAllBytes(list.File);
  records::BoardRecord board = BoardOf(bytes, number, list.BoardsName);
  const std::string before = FieldValue(board, field);
  (void)StoreField(board, field, value);
  if (field == Field::NetMail) PrepareMailDirectory(out, board.NetMailPath);

  const auto encoded = board.Encode();
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(number - 1) * records::BoardRecord::Size;
  const std::string name = "board " + std::to_string(number) + " " + std::string(NameOf(field));
  if (std::equal(encoded.begin(), encoded.end(), at)) {
    out << name << " is " << Shown(FieldValue(board, field)) << " already; BOARDS.DAT unchanged\n";
  } else {
    std::copy(encoded.begin(), encoded.end(), at);
    ReplaceBoardList(list.BoardsName, bytes);
    out << name << " set to " << Shown(FieldValue(board, field)) << " (was " << Shown(before) << ")\n";
  }
  list.File.Close();
  if (const int signal = console::StopSignal(); signal != 0) return 128 + signal;
  return status::Fine;
}

}  // namespace boards
