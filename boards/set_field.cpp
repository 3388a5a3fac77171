// `set`: one field of one board, written whole under the lock quimail takes.
#include <algorithm>
#include <string>

#include "boards/board_list.h"
#include "boards/commands.h"
#include "boards/stop.h"
#include "boards/text_form.h"
#include "console/console.h"
#include "dos/filesystem.h"
#include "board/mark.h"
#include "board/purge.h"
#include "dos/whole_file.h"
#include "mail/board_loop.h"

namespace boards {

namespace {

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

std::string Shown(std::string_view value) { return value.empty() ? "empty" : ShownText(value); }

// What a board set this way means for quimail, when it does not network
// the board; "" when it does or the board is a local one.
std::string NetworkingWarning(const records::BoardRecord& board, std::int32_t number) {
  if (board.NetType != 0 && board.NetType != 1) {
    return "nettype " + std::to_string(board.NetType) +
           " is neither 1 (networked) nor 0 (local): SCAN, TOSS and PURGE take the board for a local one and "
           "leave it alone";
  }
  if (board.NetType == 1 && board.NetMailPath.empty()) return mail::NoMailDirectoryText(number);
  return {};
}

}  // namespace

int SetField(std::ostream& out, std::ostream& err, std::int32_t number, Field field, std::string_view value) {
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
  if (field == Field::NetMail && !board.NetMailPath.empty()) PrepareMailDirectory(out, board.NetMailPath);

  const auto encoded = board.Encode();
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(number - 1) * records::BoardRecord::Size;
  const std::string name = "board " + std::to_string(number) + " " + std::string(NameOf(field));
  if (std::equal(encoded.begin(), encoded.end(), at)) {
    out << name << " is " << Shown(FieldValue(board, field)) << " already; BOARDS.DAT unchanged\n";
  } else {
    std::copy(encoded.begin(), encoded.end(), at);
    dos::WriteWhole(list.BoardsName, bytes);
    out << name << " set to " << Shown(FieldValue(board, field)) << " (was " << Shown(before) << ")\n";
  }
  list.File.Close();
  if (field == Field::NetMail || field == Field::NetType) {
    if (const std::string warning = NetworkingWarning(board, number); !warning.empty()) {
      out.flush();
      err << "q-boards: board " << number << ": " << warning << '\n';
    }
  }
  if (const int signal = console::StopSignal(); signal != 0) return 128 + signal;
  return status::Fine;
}

}  // namespace boards

namespace boards {

namespace {

// What the mark is now, for the line that says what it was.
std::string MarkWas(std::string_view dir) {
  const board::MarkState mark = board::InspectMark(dir);
  switch (mark.Condition) {
    case board::MarkCondition::Missing: return "missing";
    case board::MarkCondition::Sound: return std::to_string(mark.Value);
    case board::MarkCondition::Damaged:
      return "damaged, " + std::to_string(mark.Size) + (mark.Size == 1 ? " byte" : " bytes");
    default: return std::string(dos::RefusalText(board::RefusalOf(mark.Condition)));
  }
}

std::uint16_t MarkValue(std::string_view value) {
  std::uint32_t number = 0;
  bool digits = !value.empty() && value.size() <= 5;
  for (char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (!digits || number < 1 || number > 65535) {
    throw Stop(status::Usage, "\"" + ShownText(value) + "\" refused: the mark is a message number, 1 to 65535");
  }
  return static_cast<std::uint16_t>(number);
}

}  // namespace

int SetMark(std::ostream& out, std::int32_t number, std::string_view value) {
  const std::uint16_t mark = MarkValue(value);
  console::DeferStopSignals();
  BoardList list = OpenBoardList(dos::Access::ReadWrite);
  LockBoardList(list);
  const records::BoardRecord board = BoardOf(ReadAllBytes(list.File), number, list.BoardsName);
  const std::string& dir = board.NetMailPath;
  if (board.NetType != 1 || dir.empty()) {
    throw Stop(status::Usage, "board " + std::to_string(number) + " is no networked board with a mail directory");
  }
  if (const dos::Refusal refusal = board::MarkRefusal(dir); refusal != dos::Refusal::None) {
    throw Stop(status::Usage, Where(dir + std::string(board::HighWaterName)) + " is " +
                                  std::string(dos::RefusalText(refusal)) +
                                  ", never written through; remove it first");
  }
  if (board::HasHalfDonePurge(dir)) {
    throw Stop(status::Usage, "a PURGE of " + Where(dir) +
                                  " is half done; the next quimail run finishes it and sets the mark to 1");
  }
  const std::string before = MarkWas(dir);
  board::WriteSoundMark(dir, mark);
  out << "board " << number << " mark set to " << mark << " (was " << before << ")\n";
  list.File.Close();
  if (const int signal = console::StopSignal(); signal != 0) return 128 + signal;
  return status::Fine;
}

}  // namespace boards
