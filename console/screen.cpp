// The 80x25 text screen model: cells, window, cursor and current colours.
#include "console/screen.h"

#include <algorithm>

namespace console {

namespace {

constexpr int Index(int column, int row) { return (row - 1) * Columns + (column - 1); }

bool ValidWindow(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= Columns && bottom <= Rows && left <= right && top <= bottom;
}

}  // namespace

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::SetForeground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
}

void Screen::SetBackground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | ((colour & 0x07) << 4));
}

int Screen::Foreground() const { return attribute_ & 0x0F; }
int Screen::Background() const { return (attribute_ >> 4) & 0x07; }

void Screen::Clear() {
  if (observer_ != nullptr) observer_->BeforeClear(window_);
  for (int row = window_.top; row <= window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      cells_[Index(column, row)] = Cell{' ', attribute_};
    }
  }
  column_ = window_.left;
  row_ = window_.top;
}

void Screen::GotoXY(int column, int row) {
  const int screen_column = window_.left + column - 1;
  const int screen_row = window_.top + row - 1;
  if (column < 1 || row < 1 || screen_column > window_.right || screen_row > window_.bottom) return;
  column_ = screen_column;
  row_ = screen_row;
}

int Screen::WhereX() const { return column_ - window_.left + 1; }
int Screen::WhereY() const { return row_ - window_.top + 1; }

void Screen::SetWindow(int left, int top, int right, int bottom) {
  // An invalid rectangle is ignored, as the PC's window call does.
  if (!ValidWindow(left, top, right, bottom)) return;
  window_ = Window{left, top, right, bottom};
  column_ = left;
  row_ = top;
}

void Screen::ResetWindow() { SetWindow(1, 1, Columns, Rows); }

const Window& Screen::CurrentWindow() const { return window_; }

void Screen::Write(std::string_view cp437) {
  for (char ch : cp437) Write(ch);
}

void Screen::Write(char ch) {
  const auto byte = static_cast<std::uint8_t>(ch);
  switch (byte) {
    case 7:
      Bell();
      return;
    case 8:
      Backspace();
      return;
    case 10:
      if (row_ == window_.bottom) {
        ScrollWindowUp();
      } else {
        ++row_;
      }
      return;
    case 13:
      column_ = window_.left;
      return;
    default:
      PutGlyph(byte);
  }
}

void Screen::LineEnd() {
  Write('\r');
  Write('\n');
}

void Screen::Backspace() {
  if (column_ > window_.left) --column_;
}

void Screen::Bell() { ++bell_count_; }
int Screen::BellCount() const { return bell_count_; }

void Screen::SetCursorVisible(bool visible) { cursor_visible_ = visible; }
bool Screen::CursorVisible() const { return cursor_visible_; }
void Screen::SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
CursorShape Screen::CurrentCursorShape() const { return cursor_shape_; }

const Cell& Screen::At(int column, int row) const {
  column = std::clamp(column, 1, Columns);
  row = std::clamp(row, 1, Rows);
  return cells_[Index(column, row)];
}

int Screen::CursorColumn() const { return column_; }
int Screen::CursorRow() const { return row_; }

void Screen::SetObserver(ScreenObserver* observer) { observer_ = observer; }

void Screen::PutGlyph(std::uint8_t ch) {
  cells_[Index(column_, row_)] = Cell{ch, attribute_};
  if (column_ < window_.right) {
    ++column_;
    return;
  }
  // Past the right edge: wrap to the start of the next window row.
  LineEnd();
}

void Screen::ScrollWindowUp() {
  if (observer_ != nullptr) observer_->BeforeScroll(window_);
  for (int row = window_.top; row < window_.bottom; ++row) {
    std::copy_n(&cells_[Index(window_.left, row + 1)], window_.right - window_.left + 1,
                &cells_[Index(window_.left, row)]);
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    cells_[Index(column, window_.bottom)] = Cell{' ', attribute_};
  }
}

}  // namespace console
