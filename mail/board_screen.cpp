#include "mail/board_screen.h"

#include <cstdio>
#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "mail/text.h"

namespace mail {

namespace {

// PC text colours of the screen.
using namespace console::colour;

// CP437 single-line box characters.
constexpr char TopLeft = '\xDA', TopRight = '\xBF', BottomLeft = '\xC0', BottomRight = '\xD9';
constexpr char TeeRight = '\xC3', TeeLeft = '\xB4', TeeDown = '\xC2', TeeUp = '\xC1';
constexpr char Cross = '\xC5', Horizontal = '\xC4';
constexpr std::string_view Vertical = "\xB3";

constexpr std::string_view Title = "QuiMail v0.95; Quillarine BBS Network/Message Interface";

void Put(std::string_view text, int colour) {
  console::SetForeground(colour);
  console::Write(text);
}

// A frame row: the corner or tee characters between runs of lines.
void FrameRow(char left, std::initializer_list<int> widths, char middle, char right, bool line_end = true) {
  std::string row(1, left);
  bool first = true;
  for (const int width : widths) {
    if (!first) row.push_back(middle);
    row.append(static_cast<std::size_t>(width), Horizontal);
    first = false;
  }
  row.push_back(right);
  Put(row, LightBlue);
  if (line_end) console::LineEnd();
}

// "│ " name "│ " text "│" with the name and text padded to their cells.
void TableRow(std::string_view lead, std::string_view name, std::size_t name_width, int name_colour,
              std::string_view text, int text_colour) {
  Put(lead, LightBlue);
  Put(PadRight(name, ' ', name_width), name_colour);
  Put(std::string(Vertical) + " ", LightBlue);
  Put(PadRight(text, ' ', 67), text_colour);
  Put(Vertical, LightBlue);
  console::LineEnd();
}

struct UsageLine {
  std::string_view name;
  std::string_view text;
};

constexpr UsageLine Commands[] = {
    {"PACK", "Pack Quillarine Message Boards"},
    {"SCAN", "Scan Message Boards for Outgoing Messages"},
    {"TOSS", "Toss Incoming *.MSG files to Message Boards"},
    {"PURGE", "Purge *.MSG files - should be done periodically"},
};

constexpr UsageLine Options[] = {
    {"-B", "Use BIOS instead of DIRECT Video Output"},
    {"-L", "Interpret Incoming ASCII #141 (\x8D) Characters as Auto-Line-Wraps"},
    {"-W##", "Set Word Wrap Length for Incoming Messages (20-200, Default=79)"},
    {"-O##", "Perform QuiMail Functions Only On Base ## (1-Max, Default=All [0])"},
};

void UsageBox(std::string_view heading, std::span<const UsageLine> lines, std::string_view lead,
              std::size_t name_width, bool last) {
  FrameRow(TopLeft, {8, 68}, TeeDown, TopRight);
  TableRow("\xB3 ", "Option ", 7, Cyan, heading, LightCyan);
  FrameRow(TeeRight, {8, 68}, Cross, TeeLeft);
  for (const auto& line : lines) TableRow(lead, line.name, name_width, Cyan, line.text, LightCyan);
  FrameRow(BottomLeft, {8, 68}, TeeUp, BottomRight, !last);
}

void DrawUsage() {
  FrameRow(TopLeft, {39, 37}, TeeDown, TopRight);
  Put("\xB3 ", LightBlue);
  Put("Usage: ", LightCyan);
  Put("QUIMAIL [Opt.1] [Opt.2] [....] ", Yellow);
  Put("\xB3 ", LightBlue);
  Put(PadRight("Parameter Order is not significant", ' ', 36), LightMagenta);
  Put(Vertical, LightBlue);
  console::LineEnd();
  FrameRow(BottomLeft, {39, 37}, TeeUp, BottomRight);
  UsageBox("These are the Mail handling commands", Commands, "\xB3 ", 7, false);
  UsageBox("These are program operation parameters", Options, "\xB3  ", 6, true);
}

struct OperationTitles {
  std::string_view title;
  std::string_view count_heading;
};

OperationTitles TitlesOf(Operation operation) {
  switch (operation) {
    case Operation::Scan: return {"Scanning Outbound Messages", "Outbound"};
    case Operation::Toss: return {"Tossing Inbound Messages", "Inbound"};
    case Operation::Purge: return {"Purging Existing Messages", " Purged"};
    default: return {"Packing Messages", " Stored"};
  }
}

void DrawWorkingScreen(Operation operation) {
  FrameRow(TopLeft, {28, 48}, TeeDown, TopRight);
  Put(std::string(Vertical) + std::string(28, ' ') + std::string(Vertical), LightBlue);
  Put(" Press \"P\" to Pause, and any other key to Abort ", Yellow);
  Put(Vertical, LightBlue);
  console::LineEnd();
  FrameRow(BottomLeft, {28, 48}, TeeUp, BottomRight);
  FrameRow(TopLeft, {42, 25, 8}, TeeDown, TopRight);
  Put("\xB3 ", LightBlue);
  Put(PadRight("Board Description", ' ', 41), White);
  Put("\xB3 ", LightBlue);
  Put(PadRight("Operation", ' ', 24), LightCyan);
  Put(std::string(Vertical) + std::string(8, ' ') + std::string(Vertical), LightBlue);
  console::LineEnd();
  FrameRow(TeeRight, {42, 25, 8}, Cross, TeeLeft);
  const std::string blank_row = std::string(Vertical) + std::string(42, ' ') + std::string(Vertical) +
                                std::string(25, ' ') + std::string(Vertical) + std::string(8, ' ') +
                                std::string(Vertical);
  for (int row = 8; row <= 17; ++row) {
    Put(blank_row, LightBlue);
    console::LineEnd();
  }
  FrameRow(BottomLeft, {42, 25, 8}, TeeUp, BottomRight);
  const OperationTitles titles = TitlesOf(operation);
  console::Out().GotoXY(3, 3);
  Put(titles.title, White);
  console::Out().GotoXY(71, 6);
  Put(titles.count_heading, LightCyan);
}

// Moves to a screen column of the cursor's row inside the table window.
void GotoColumn(int screen_column) {
  console::Screen& screen = console::Out();
  screen.GotoXY(screen_column - screen.CurrentWindow().left + 1, screen.WhereY());
}

}  // namespace

DesqviewState& DESQview() {
  static DesqviewState state;
  return state;
}

void DetectDESQview() {
  const auto version = console::DetectDesqview();
  DESQview() = version ? DesqviewState{true, version->major, version->minor} : DesqviewState{};
}

std::string TitleLine() {
  std::string line(Title);
  const DesqviewState& desqview = DESQview();
  if (desqview.Present) {
    char version[32];
    std::snprintf(version, sizeof version, "%4.2f", desqview.Major + desqview.Minor / 100.0);
    line += std::string("; DESQview v") + version + " detected";
  }
  return line;
}

void DrawScreen(const RunSettings& settings) {
  console::SetBackground(Black);
  console::SetForeground(LightGrey);
  console::Out().Clear();
  Put(TitleLine(), LightRed);
  console::LineEnd();
  if (settings.ShowUsage) {
    DrawUsage();
  } else {
    DrawWorkingScreen(settings.Operation);
  }
}

void ShowBoardLine(std::string_view text, int colour) {
  Put(PadRight(text, ' ', 42), colour);
  Put(std::string(Vertical) + " " + std::string(24, ' ') + std::string(Vertical), LightBlue);
}

void ShowOperation(std::string_view text, int colour) {
  GotoColumn(46);
  Put(PadRight(text, ' ', 24), colour);
  Put(Vertical, LightBlue);
}

void ShowTally(std::string_view text, int colour) {
  GotoColumn(72);
  Put(text, colour);
}

}  // namespace mail
