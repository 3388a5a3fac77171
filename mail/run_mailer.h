// The run proper: the board table window, the board loop and the summary.
#pragma once

#include <string>

#include "mail/board_loop.h"

namespace mail {

// Runs the settings' operation over the boards and shows the exit summary.
void RunMailer(const Operations& operations);

// The summary line for the run's operation and counters.
std::string SummaryText(Operation operation, const RunState& state);

}  // namespace mail
