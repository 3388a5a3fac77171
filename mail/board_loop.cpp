#include "mail/board_loop.h"

#include <array>
#include <optional>
#include <string>

#include "board/board_list.h"
#include "board/mark.h"
#include "board/message_files.h"
#include "board/purge.h"
#include "console/console.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/in_place.h"
#include "mail/board_screen.h"
#include "mail/message_base.h"
#include "mail/text.h"
#include "records/config_location.h"

namespace mail {

namespace {

using LoadedConfig = board::BoardList;

// A configuration file that cannot be opened ends the run before any board
// with status 1: its message on the screen, and on standard error where it
// was looked for and why.
void ConfigFileNotOpened(std::string_view file, const std::string& dos_name, dos::DosError error) {
  ShowBoardLine(" " + std::string(file) + " file not found", FailureColour);
  console::ReportOnStandardError("quimail: " + std::string(file) + " not opened: " +
                                 dos::DescribeFailure(dos_name, error));
  RaiseExitStatus(1);
  State().AbortRequested = true;
}

// A missing file and one that cannot be opened for writing (read-only)
// give the same message and end the run before any board.
std::optional<LoadedConfig> LoadConfig() {
  LoadedConfig loaded;
  if (const std::optional<board::ListFailure> failure =
          board::TryOpenBoardList(loaded, dos::Access::ReadWrite, dos::Access::ReadWrite)) {
    ConfigFileNotOpened(failure->File == board::ListFile::Config ? "QUILLATE.DAT" : "BOARDS.DAT", failure->DosName,
                        failure->Error);
    return std::nullopt;
  }
  return loaded;
}

// An -O board beyond the last record of BOARDS.DAT: said on the board
// table and on standard error, and the run ends (status 1) with nothing
// touched, instead of a read error that would look like a damaged file.
bool IsListedBoard(LoadedConfig& loaded, std::int32_t board_number) {
  const std::int64_t boards = board::BoardCount(loaded);
  if (board_number <= boards) return true;
  ShowBoardLine(" No board " + IntToText(board_number) + " in BOARDS.DAT", FailureColour);
  const std::string file = dos::ExpandPath(loaded.BoardsName) + " (" + dos::HostPath(loaded.BoardsName) + ")";
  console::ReportOnStandardError("quimail: no board " + IntToText(board_number) + " in " + file + ", which holds " +
                                 IntToText(boards) + (boards == 1 ? " board" : " boards"));
  RaiseExitStatus(1);
  State().AbortRequested = true;
  return false;
}

const BoardOperation& OperationOf(const Operations& operations, Operation operation) {
  switch (operation) {
    case Operation::Scan: return operations.Scan;
    case Operation::Toss: return operations.Toss;
    case Operation::Purge: return operations.Purge;
    default: return operations.Pack;
  }
}

std::string_view CommandWordOf(Operation operation) {
  switch (operation) {
    case Operation::Scan: return "SCAN";
    case Operation::Toss: return "TOSS";
    case Operation::Purge: return "PURGE";
    default: return "PACK";
  }
}

// A text for standard error: bytes outside printable ASCII shown as '?'.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return shown;
}

// A board that no operation may work on: a row below its line says why,
// standard error names the board, and the run goes on with the next board
// (their mail keeps moving) and ends with exit status 1.
void ReportBoardLeftAlone(std::int32_t board_number, std::string_view row, const std::string& line) {
  console::LineEnd();
  ShowBoardLine(row, FailureColour);
  console::ReportOnStandardError("quimail: board #" + IntToText(board_number) + ": " + line);
  RaiseExitStatus(1);
}

void LeaveBoardAlone(std::int32_t board_number, std::string_view row, std::string_view reason) {
  ReportBoardLeftAlone(board_number, row, std::string(reason) + "; the board is left alone.");
}

// The checks made before an operation touches a board: its files must lie
// inside MessagePath and be no link leading out of the BBS's directories
// nor a hard link, a network operation needs its own mail directory (an
// empty NetMailPath would be whatever directory the run started in) whose
// mark is a plain file (a linked mark is never followed), and a
// message base of which one half is missing is never completed with an
// empty half that the other's records would point into.
bool BoardCanBeWorked(const records::BoardRecord& board, std::int32_t board_number,
                      const records::SystemConfig& config) {
  if (!IsValidBaseName(board.BaseName)) {
    LeaveBoardAlone(board_number, " Bad message base name",
                    "BaseName \"" + Printable(board.BaseName) + "\" is not a DOS file name");
    return false;
  }
  const BoardBase base = BoardNames(config.MessagePath, board.BaseName);
  for (const std::string* file : {&base.IndexName, &base.TextName}) {
    if (const dos::Refusal refusal = dos::InPlaceRefusal(*file, dos::Links::Follow); refusal != dos::Refusal::None) {
      LeaveBoardAlone(board_number, " " + board::RefusedFileCell(file->substr(file->find_last_of("\\/:") + 1), refusal),
                      dos::ExpandPath(*file) + " (" + dos::HostPath(*file) + ") is " +
                          std::string(dos::RefusalText(refusal)) + ", never written through");
      return false;
    }
  }
  if (Settings().Operation != Operation::Pack && board.NetMailPath.empty()) {
    ReportBoardLeftAlone(board_number, " No network mail directory set", NoMailDirectoryText(board_number));
    return false;
  }
  if (Settings().Operation != Operation::Pack) {
    if (const dos::Refusal refusal = board::MarkRefusal(board.NetMailPath); refusal != dos::Refusal::None) {
      LeaveBoardAlone(board_number, " " + board::RefusedFileCell(board::HighWaterName, refusal),
                      board::ExpandedMessageDir(board.NetMailPath) + std::string(board::HighWaterName) + " is " +
                          std::string(dos::RefusalText(refusal)) + ", never followed");
      return false;
    }
  }
  if (const std::optional<std::string> missing = MissingHalf(base)) {
    const std::string file_name = missing->substr(missing->find_last_of("\\/:") + 1);
    LeaveBoardAlone(board_number, " " + file_name + " file not found",
                    dos::DescribeFailure(*missing, dos::DosError::FileNotFound) + ", while the other half of " +
                        "the message base holds messages");
    return false;
  }
  return true;
}

// Before a network operation works on a board's mail directory: a work file
// of the mark that a stop left is removed, and a purge that a stop left half
// done is finished (PURGE finishes it itself). False, with the board left
// alone, when that purge still cannot delete a file.
bool MailDirectoryReady(const records::BoardRecord& board, std::int32_t board_number) {
  if (Settings().Operation == Operation::Pack) return true;
  (void)board::RemoveStrayMarkWork(board.NetMailPath);
  (void)board::RemoveStrayPurgeWork(board.NetMailPath);
  if (Settings().Operation == Operation::Purge || !board::HasHalfDonePurge(board.NetMailPath)) return true;
  const std::vector<board::Undeleted> undeleted = board::PurgeMailDirectory(board.NetMailPath);
  if (undeleted.empty()) return true;
  LeaveBoardAlone(board_number, (" " + undeleted.front().Name + " not deleted").substr(0, 42),
                  "a PURGE left half done cannot delete " + board::ExpandedMessageDir(board.NetMailPath) +
                      undeleted.front().Name + " (" + std::string(dos::DosErrorText(undeleted.front().Error)) + ")");
  return false;
}

// Reads the board and, when the operation takes it, shows its line and runs
// the operation on it.
void VisitBoard(LoadedConfig& loaded, std::int32_t board_number, const BoardOperation& operation) {
  const records::BoardRecord board = board::ReadBoard(loaded, board_number);
  if (board.NetType != 1 && Settings().Operation != Operation::Pack) return;
  console::LineEnd();
  const std::string description = StripAllColorCodes(board.Description).substr(0, 35);
  ShowBoardLine(" " + description + " #" + IntToText(board_number), ProgressColour);
  if (!BoardCanBeWorked(board, board_number, loaded.Config)) return;
  if (!MailDirectoryReady(board, board_number)) return;
  operation(board, loaded.Config);
}

// One quimail at a time per BBS: the run holds the open BOARDS.DAT locked
// until it ends. A run that finds it held touches nothing and says so, on
// the table and on standard error, and ends with exit status 75 (try again
// later: cron runs it again).
bool LockBoardList(LoadedConfig& loaded) {
  if (board::TryLockBoardList(loaded) == dos::DosError::None) return true;
  constexpr std::string_view Text = "Another quimail run is working on this BBS.";
  // Wider than the description cell: the row spans the operation cell too.
  console::SetForeground(FailureColour);
  console::Write(PadRight(" " + std::string(Text), ' ', 68));
  console::SetForeground(ProgressColour);
  console::Write("\xB3");
  console::ReportOnStandardError("quimail: " + std::string(Text));
  State().AbortRequested = true;
  RaiseExitStatus(75);
  return false;
}

// Links in the tree may lead only into the BBS's own directories: the home,
// SystemPath, MessagePath and every board's mail directory; in a mail
// directory, which the mailer fills, no entry is opened through a link.
void ConfineLinks(LoadedConfig& loaded) {
  dos::AllowLinksInto(records::BbsHomeName());
  dos::AllowLinksInto(loaded.Config.SystemPath);
  dos::AllowLinksInto(loaded.Config.MessagePath);
  for (std::int32_t board_number = 1; board_number <= board::BoardCount(loaded); ++board_number) {
    const records::BoardRecord board = board::ReadBoard(loaded, board_number);
    if (board.NetMailPath.empty()) continue;
    dos::AllowLinksInto(board.NetMailPath);
    dos::RefuseLinksIn(board.NetMailPath);
  }
}

}  // namespace

std::string NoMailDirectoryText(std::int32_t board_number) {
  return "netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, "
         "for example q-boards set " + IntToText(board_number) + " netmail 'C:\\BBS\\NETMAIL\\'";
}

void ProcessBoards(const Operations& operations) {
  RunState& state = State();
  const BoardOperation& operation = OperationOf(operations, Settings().Operation);
  if (!operation) {
    // Never pretend to have done work that this build cannot do.
    ShowBoardLine(" " + std::string(CommandWordOf(Settings().Operation)) + " is not available in this build",
                  FailureColour);
    state.AbortRequested = true;
    return;
  }
  std::optional<LoadedConfig> loaded = LoadConfig();
  state.TotalCount = 0;
  state.DoneCount = 0;
  if (!loaded || state.AbortRequested) return;
  if (!LockBoardList(*loaded)) return;
  ConfineLinks(*loaded);
  const std::int16_t only_board = Settings().OnlyBoard;
  if (only_board > 0) {
    PollKeys();
    if (!state.AbortRequested && IsListedBoard(*loaded, only_board)) VisitBoard(*loaded, only_board, operation);
  } else {
    for (std::int32_t board_number = 1;
         board_number <= board::BoardCount(*loaded) && !state.AbortRequested; ++board_number) {
      PollKeys();
      if (state.AbortRequested) break;
      VisitBoard(*loaded, board_number, operation);
    }
  }
  loaded->File.Close();
}

bool TakeStopSignal() {
  const int signal_number = console::StopSignal();
  if (signal_number == 0) return false;
  State().AbortRequested = true;
  RaiseExitStatus(128 + signal_number);
  return true;
}

void PollKeys() {
  if (TakeStopSignal() || !console::KeyPressed()) return;
  const std::uint8_t key = console::ReadKey();
  if (key != 'P' && key != 'p') {
    State().AbortRequested = true;
    return;
  }
  try {
    // Paused until the next key; ended input cannot press one, so it resumes.
    const std::uint8_t resume = console::ReadKey();
    if (resume == 0 && console::KeyPressed()) console::ReadKey();
  } catch (const console::InputEnded&) {
  }
}

}  // namespace mail
