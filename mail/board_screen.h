// The working screen of the mail processor and the cells of its board table.
#pragma once

#include <string>
#include <string_view>

#include "mail/run_state.h"

namespace mail {

// Whether DESQview runs and its version, found once at start.
struct DesqviewState {
  bool Present = false;
  int Major = 0;
  int Minor = 0;
};
DesqviewState& DESQview();

// The DESQview installation check through the console layer.
void DetectDESQview();

// The title line, with the DESQview note when it runs.
std::string TitleLine();

// Title line, then the usage table or the working screen for the operation.
void DrawScreen(const RunSettings& settings);

// Cells of the board table's current row (used while the table window is
// active); colour 9 for progress, 12 for failures.
void ShowBoardLine(std::string_view text, int colour);
void ShowOperation(std::string_view text, int colour);
void ShowTally(std::string_view text, int colour);

}  // namespace mail
