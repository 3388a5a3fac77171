// PURGE: emptying a networked board's network mail directory.
#pragma once

#include "records/board_record.h"
#include "records/system_config.h"

namespace mail {

// Sets the mark back to 1 (the mark file must exist), then clears the
// attributes of every stored message file and deletes it.
void PurgeBoard(const records::BoardRecord& board, const records::SystemConfig& config);

}  // namespace mail
