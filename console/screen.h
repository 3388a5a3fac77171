// The 80x25 PC text screen as a model: cells of a CP437 character and a
// colour attribute, a current window, a cursor and the current colours. The
// model is the truth; the terminal and the transcript are drawn from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace console {

constexpr int Columns = 80;
constexpr int Rows = 25;

// One character cell: attribute = background * 16 + foreground.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = 0x07;
  int Foreground() const { return attribute & 0x0F; }
  int Background() const { return (attribute >> 4) & 0x07; }
  bool operator==(const Cell&) const = default;
};

// The cursor's shape, as the BIOS video service 01h sets it: the terminal's
// own until a program asks for the PC's underline (scan lines 7 to 8).
enum class CursorShape { TerminalDefault, Underline };

// A rectangle in screen coordinates, counted from 1.
struct Window {
  int left = 1;
  int top = 1;
  int right = Columns;
  int bottom = Rows;
};

// Told about changes that a renderer cannot see in the cells alone.
struct ScreenObserver {
  virtual ~ScreenObserver() = default;
  // Called before the rows top..bottom of `window` scroll up by one row:
  // screen row window.top is about to leave the screen.
  virtual void BeforeScroll(const Window& window) = 0;
  // Called before the window is cleared.
  virtual void BeforeClear(const Window& window) = 0;
};

class Screen {
 public:
  Screen();

  void SetForeground(int colour);   // 0..15
  void SetBackground(int colour);   // 0..7
  int Foreground() const;
  int Background() const;

  // Blanks the window in the current colours; cursor to its top left.
  void Clear();
  // Positions are relative to the window, counted from 1; positions outside
  // the window are ignored, as on the PC.
  void GotoXY(int column, int row);
  int WhereX() const;  // window-relative column of the cursor
  int WhereY() const;  // window-relative row of the cursor
  // Screen coordinates; the cursor goes to the window's top left.
  void SetWindow(int left, int top, int right, int bottom);
  void ResetWindow();
  const Window& CurrentWindow() const;

  // Writes CP437 characters at the cursor, wrapping at the window's right
  // edge. Control characters act as on the PC: 7 bell, 8 backspace, 10 line
  // feed, 13 carriage return; every other byte is a glyph.
  void Write(std::string_view cp437);
  void Write(char ch);
  // Carriage return and line feed: start of the next window row, scrolling
  // the window up by one row (the new row blank in the current colours) on
  // its last row.
  void LineEnd();
  // One column left, never past column 1 of the window and never up a row.
  void Backspace();
  void Bell();
  int BellCount() const;

  void SetCursorVisible(bool visible);
  bool CursorVisible() const;
  void SetCursorShape(CursorShape shape);
  CursorShape CurrentCursorShape() const;

  // Screen coordinates, counted from 1.
  const Cell& At(int column, int row) const;
  int CursorColumn() const;  // screen column of the cursor
  int CursorRow() const;     // screen row of the cursor

  void SetObserver(ScreenObserver* observer);

 private:
  void PutGlyph(std::uint8_t ch);
  void ScrollWindowUp();

  std::array<Cell, Columns * Rows> cells_;
  Window window_;
  int column_ = 1;  // screen coordinates
  int row_ = 1;
  std::uint8_t attribute_ = 0x07;
  bool cursor_visible_ = true;
  CursorShape cursor_shape_ = CursorShape::TerminalDefault;
  int bell_count_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace console
