#include "mail/purge.h"

#include "board/message_files.h"
#include "board/purge.h"
#include "console/console.h"
#include "mail/board_screen.h"
#include "mail/run_state.h"
#include "mail/text.h"

namespace mail {

namespace {

// A stored message file the purge could not delete: a row of its own below
// the board's and a line on standard error; the board keeps its half-done
// purge, which the next operation on it finishes.
void ReportUndeleted(const std::string& dir, const board::Undeleted& file) {
  console::LineEnd();
  ShowBoardLine((" " + file.Name + " not deleted").substr(0, 42), FailureColour);
  console::ReportOnStandardError("quimail: " + dir + file.Name + " not deleted (" +
                                 std::string(dos::DosErrorText(file.Error)) +
                                 "): the purge of this directory is left half done; the next quimail run on "
                                 "it finishes it");
  RaiseExitStatus(1);
}

}  // namespace

void PurgeBoard(const records::BoardRecord& board, const records::SystemConfig&) {
  RunState& state = State();
  ShowOperation("Purging Messages", ProgressColour);
  state.BoardTally = 0;
  const std::vector<board::Undeleted> undeleted =
      board::PurgeMailDirectory(board.NetMailPath, [&](const board::MessageFile& file) {
        ShowTally(IntToText(state.BoardTally), ProgressColour);
        ++state.BoardTally;
        ++state.TotalCount;
        ++state.DoneCount;
        ShowOperation(board::FileOperationText("Purging", file.Name), ProgressColour);
      });
  for (const board::Undeleted& file : undeleted) ReportUndeleted(board::ExpandedMessageDir(board.NetMailPath), file);
  if (!undeleted.empty()) return;
  ShowOperation("Purging Complete", ProgressColour);
  ShowTally(IntToText(state.BoardTally), ProgressColour);
}

}  // namespace mail
