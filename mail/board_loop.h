// Configuration loading and the loop over the boards of BOARDS.DAT.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/board_record.h"
#include "records/system_config.h"
#include "mail/run_state.h"

namespace mail {

// What one operation does for one qualifying board.
using BoardOperation =
    std::function<void(const records::BoardRecord& board, const records::SystemConfig& config)>;

// The board routine of each operation; an empty one is not built yet.
struct Operations {
  BoardOperation Pack;
  BoardOperation Scan;
  BoardOperation Toss;
  BoardOperation Purge;
};

// What a networked board with an empty NetMailPath means, and its mend, as
// quimail and q-boards (list, check, set) all say it: "netmail is empty:
// SCAN, TOSS and PURGE leave the board alone; ...q-boards set N netmail ...".
std::string NoMailDirectoryText(std::int32_t board_number);

// LoadConfig, then the loop over the boards, calling the run's operation.
void ProcessBoards(const Operations& operations);

// Non-blocking key check between boards: P pauses, any other key aborts.
// A stop signal (SIGINT, SIGTERM, SIGHUP) aborts as well.
void PollKeys();

// True when a stop signal has come: the run is then aborted, to end with
// exit status 128 + the signal's number. Operations call it at their safe
// points, between two messages.
bool TakeStopSignal();

}  // namespace mail
