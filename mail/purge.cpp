#include "mail/purge.h"

#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "mail/high_water.h"
#include "mail/message_dir.h"
#include "mail/run_state.h"
#include "mail/text.h"

namespace mail {

void PurgeBoard(const records::BoardRecord& board, const records::SystemConfig&) {
  RunState& state = State();
  ShowOperation("Purging Messages", ProgressColour);
  state.BoardTally = 0;
  StoreHighWater(board.NetMailPath, 1);
  const std::string dir = ExpandedMessageDir(board.NetMailPath);
  for (const MessageFile& file : ListMessageFiles(board.NetMailPath)) {
    ShowTally(IntToText(state.BoardTally), ProgressColour);
    ++state.BoardTally;
    ++state.TotalCount;
    ++state.DoneCount;
    ShowOperation(FileOperationText("Purging", file.Name), ProgressColour);
    // The dos layer clears a symbolic link's own attributes and deletes the
    // link, never touching the file it points to. Attributes that are
    // already clear need no call.
    const std::string path = dir + file.Name;
    if (file.Attributes != 0) dos::SetAttributes(path, 0);
    dos::Delete(path);
  }
  ShowOperation("Purging Complete", ProgressColour);
  ShowTally(IntToText(state.BoardTally), ProgressColour);
}

}  // namespace mail
