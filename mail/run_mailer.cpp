#include "mail/run_mailer.h"

#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "dos/error.h"
#include "mail/board_screen.h"
#include "mail/text.h"

namespace mail {

namespace {

constexpr int SummaryColour = console::colour::LightBlue;
constexpr int AbortColour = console::colour::LightRed;

// The board table: screen columns 2..78, rows 8..17.
constexpr int TableLeft = 2, TableTop = 8, TableRight = 78, TableBottom = 17;

}  // namespace

std::string SummaryText(Operation operation, const RunState& state) {
  const std::string counts = " " + IntToText(state.DoneCount) + " of " + IntToText(state.TotalCount);
  switch (operation) {
    case Operation::Scan: return counts + " Outbound Msgs Scanned";
    case Operation::Toss: return counts + " Inbound Msgs Tossed";
    case Operation::Purge: return " " + IntToText(state.DoneCount) + " Messages Purged";
    default: return counts + " Messages Saved";
  }
}

void RunMailer(const Operations& operations) {
  RunState& state = State();
  state.AbortRequested = false;
  // Ctrl-C, SIGTERM and SIGHUP end the run like the abort key, at the next
  // safe point, with the message in hand finished (a second one at once).
  console::DeferStopSignals();
  console::Screen& screen = console::Out();
  screen.SetWindow(TableLeft, TableTop, TableRight, TableBottom);
  screen.GotoXY(1, TableBottom - TableTop + 1);
  PollKeys();
  try {
    ProcessBoards(operations);
  } catch (const dos::RuntimeError&) {
    // The stop's report goes below the table, not into its window.
    screen.ResetWindow();
    screen.GotoXY(1, 19);
    throw;
  }
  // A stop that came during the last board still ends the run as a stop.
  TakeStopSignal();
  console::LineEnd();
  if (state.AbortRequested) {
    ShowBoardLine(" Exiting Program", AbortColour);
  } else {
    ShowBoardLine(SummaryText(Settings().Operation, state), SummaryColour);
  }
  screen.ResetWindow();
  screen.GotoXY(1, 18);
}

}  // namespace mail
