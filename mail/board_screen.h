// The working screen of the mail processor and the cells of its board table.
#pragma once

#include <string>
#include <string_view>

#include "console/colours.h"
#include "mail/run_state.h"

namespace mail {

// The colours the operations write their progress and failures in.
constexpr int ProgressColour = console::colour::LightBlue;
constexpr int FailureColour = console::colour::LightRed;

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
// active), in ProgressColour or FailureColour.
void ShowBoardLine(std::string_view text, int colour);
void ShowOperation(std::string_view text, int colour);
void ShowTally(std::string_view text, int colour);

}  // namespace mail
