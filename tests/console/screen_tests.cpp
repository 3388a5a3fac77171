// The screen model: writing, wrapping, windows, scrolling, colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace {

using console::Screen;

// The characters of `length` cells from (column, row), screen coordinates.
std::string Cells(const Screen& screen, int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen.At(column + i, row).ch);
  return text;
}

struct Expect {
  int column;
  int row;
  std::string text;
};

struct WriteCase {
  const char* name;
  console::Window window;  // set before writing
  int start_x, start_y;    // window-relative GotoXY
  std::string text;
  int cursor_column, cursor_row;  // screen coordinates after writing
  std::vector<Expect> cells;
};

TEST(ScreenTest, WritesWrapAndScrollInsideTheWindow) {
  const std::vector<WriteCase> cases = {
      {"plain text", {1, 1, 80, 25}, 1, 1, "Hello", 6, 1, {{1, 1, "Hello "}}},
      {"wrap at screen edge", {1, 1, 80, 25}, 78, 3, "ABCDE", 3, 4, {{78, 3, "ABC"}, {1, 4, "DE "}}},
      {"last column written, cursor wraps", {1, 1, 80, 25}, 80, 1, "X", 1, 2, {{80, 1, "X"}}},
      {"window relative start", {10, 5, 20, 8}, 3, 2, "ab", 14, 6, {{12, 6, "ab"}}},
      {"wrap at window edge", {10, 5, 20, 8}, 10, 1, "abcd", 12, 6, {{19, 5, "ab"}, {10, 6, "cd"}, {21, 5, " "}}},
      {"carriage return and line feed", {1, 1, 80, 25}, 5, 2, "ab\r\ncd", 3, 3, {{5, 2, "ab"}, {1, 3, "cd"}}},
      {"line feed keeps the column", {1, 1, 80, 25}, 5, 2, "ab\ncd", 9, 3, {{7, 3, "cd"}}},
      {"backspace overwrites", {1, 1, 80, 25}, 1, 1, "abc\b\bX", 3, 1, {{1, 1, "aXc"}}},
      {"backspace stops at window column 1", {10, 5, 20, 8}, 2, 2, "\b\b\bQ", 11, 6, {{10, 6, "Q"}, {20, 5, " "}}},
      {"bell writes nothing", {1, 1, 80, 25}, 1, 1, "a\ab", 3, 1, {{1, 1, "ab "}}},
      {"glyphs for other control bytes", {1, 1, 80, 25}, 1, 1, std::string("\x01\x0E\x1B", 3), 4, 1,
       {{1, 1, std::string("\x01\x0E\x1B", 3)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.SetWindow(c.window.left, c.window.top, c.window.right, c.window.bottom);
    screen.GotoXY(c.start_x, c.start_y);
    screen.Write(c.text);
    EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
    EXPECT_EQ(screen.CursorRow(), c.cursor_row);
    for (const auto& cell : c.cells) EXPECT_EQ(Cells(screen, cell.column, cell.row, cell.text.size()), cell.text);
  }
}

// Fills the window rows 8..17 of a 2..78 window with "row 8" .. "row 17".
Screen TableScreen() {
  Screen screen;
  for (int row = 1; row <= console::Rows; ++row) {
    screen.GotoXY(1, row);
    screen.Write("|");
    screen.GotoXY(79, row);
    screen.Write("|");
  }
  screen.SetWindow(2, 8, 78, 17);
  for (int row = 8; row <= 17; ++row) {
    screen.GotoXY(1, row - 7);
    screen.Write("row " + std::to_string(row));
  }
  return screen;
}

TEST(ScreenTest, LineEndOnTheLastWindowRowScrollsOnlyTheWindow) {
  Screen screen = TableScreen();
  screen.SetBackground(1);
  screen.GotoXY(1, 10);
  screen.LineEnd();
  for (int row = 8; row <= 16; ++row) EXPECT_EQ(Cells(screen, 1, row, 8), "|row " + std::to_string(row + 1) + (row + 1 < 10 ? "  " : " "));
  EXPECT_EQ(Cells(screen, 1, 17, 3), "|  ");
  EXPECT_EQ(screen.At(2, 17).attribute, 0x17) << "new row blank in the current colours";
  EXPECT_EQ(screen.At(78, 17).attribute, 0x17);
  EXPECT_EQ(screen.At(79, 17).ch, '|') << "columns outside the window stay";
  EXPECT_EQ(screen.At(79, 17).attribute, 0x07);
  EXPECT_EQ(Cells(screen, 1, 7, 2), "| ") << "rows above the window stay";
  EXPECT_EQ(Cells(screen, 1, 18, 2), "| ") << "rows below the window stay";
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(screen.CursorRow(), 17);
}

TEST(ScreenTest, WritingIntoTheLastCellOfTheWindowScrolls) {
  Screen screen;
  screen.GotoXY(1, 1);
  screen.Write("top");
  screen.GotoXY(80, 25);
  screen.Write("Z");
  EXPECT_EQ(screen.At(80, 24).ch, 'Z');
  EXPECT_EQ(Cells(screen, 1, 1, 3), "   ");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenTest, PositionsAreWindowRelativeAndOutsidePositionsIgnored) {
  struct Case {
    int x, y;
    int want_column, want_row;  // screen coordinates; 13,6 = unchanged
  };
  const std::vector<Case> cases = {
      {1, 1, 10, 5}, {11, 4, 20, 8}, {2, 3, 11, 7}, {12, 1, 13, 6}, {1, 5, 13, 6}, {0, 1, 13, 6}, {1, 0, 13, 6},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.SetWindow(10, 5, 20, 8);
    screen.GotoXY(4, 2);
    screen.GotoXY(c.x, c.y);
    EXPECT_EQ(screen.CursorColumn(), c.want_column) << c.x << "," << c.y;
    EXPECT_EQ(screen.CursorRow(), c.want_row) << c.x << "," << c.y;
    EXPECT_EQ(screen.WhereX(), c.want_column - 9);
    EXPECT_EQ(screen.WhereY(), c.want_row - 4);
  }
}

TEST(ScreenTest, CellsCarryTheColoursTheyWereWrittenIn) {
  Screen screen;
  screen.SetForeground(14);
  screen.SetBackground(1);
  screen.Write("A");
  screen.SetForeground(9);
  screen.Write("B");
  screen.SetBackground(0);
  screen.SetForeground(15);
  screen.Write("C");
  EXPECT_EQ(screen.At(1, 1).attribute, 0x1E);
  EXPECT_EQ(screen.At(2, 1).attribute, 0x19);
  EXPECT_EQ(screen.At(3, 1).attribute, 0x0F);
  EXPECT_EQ(screen.At(3, 1).Foreground(), 15);
  EXPECT_EQ(screen.At(2, 1).Background(), 1);
  EXPECT_EQ(screen.At(4, 1).attribute, 0x07) << "untouched cells are light grey on black";
}

TEST(ScreenTest, ClearBlanksTheWindowInTheCurrentColours) {
  Screen screen;
  screen.Write("outside");
  screen.SetWindow(5, 3, 10, 4);
  screen.Write("inside");
  screen.SetBackground(4);
  screen.Clear();
  EXPECT_EQ(Cells(screen, 1, 1, 7), "outside");
  EXPECT_EQ(Cells(screen, 5, 3, 6), "      ");
  EXPECT_EQ(screen.At(5, 3).attribute, 0x47);
  EXPECT_EQ(screen.At(10, 4).attribute, 0x47);
  EXPECT_EQ(screen.At(11, 4).attribute, 0x07);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(ScreenTest, InvalidWindowIsIgnoredAndResetRestoresTheFullScreen) {
  Screen screen;
  screen.SetWindow(2, 8, 78, 17);
  screen.SetWindow(0, 1, 90, 30);
  EXPECT_EQ(screen.CurrentWindow().left, 2);
  EXPECT_EQ(screen.CurrentWindow().bottom, 17);
  screen.ResetWindow();
  EXPECT_EQ(screen.CurrentWindow().right, 80);
  EXPECT_EQ(screen.CurrentWindow().bottom, 25);
}

TEST(ScreenTest, BellIsCountedAndCursorShapeKept) {
  Screen screen;
  screen.Write("\a\a");
  screen.Bell();
  EXPECT_EQ(screen.BellCount(), 3);
  EXPECT_TRUE(screen.CursorVisible());
  screen.SetCursorVisible(false);
  EXPECT_FALSE(screen.CursorVisible());
}

}  // namespace
