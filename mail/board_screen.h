// The working screen of the mail processor and the cells of its board table.
#pragma once

#include <string_view>

#include "mail/run_state.h"

namespace mail {

// Title line, then the usage table or the working screen for the operation.
void DrawScreen(const RunSettings& settings);

// Cells of the board table's current row (used while the table window is
// active); colour 9 for progress, 12 for failures.
void ShowBoardLine(std::string_view text, int colour);
void ShowOperation(std::string_view text, int colour);
void ShowTally(std::string_view text, int colour);

}  // namespace mail
