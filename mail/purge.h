// PURGE: emptying a networked board's network mail directory.
#pragma once

#include "records/board_record.h"
#include "records/system_config.h"

namespace mail {

// Clears the attributes of every stored message file and deletes it, then
// sets the mark back to 1 (the mark file must exist), under the marker of a
// half-done purge (board/purge.h).
void PurgeBoard(const records::BoardRecord& board, const records::SystemConfig& config);

}  // namespace mail
