// The terminal view of the screen model: differences only, as escape
// sequences, so that a scrolled narrow window redraws just its rows.
#include <algorithm>
#include <array>
#include <string>

#include "console/cp437.h"
#include "console/renderer.h"
#include "dos/error.h"

namespace console {

namespace {

// ANSI colour number of each PC colour (PC 1 is blue, ANSI 34; PC 4 is red,
// ANSI 31); the bright colours 8-15 are the 90-97 set.
constexpr std::array<int, 16> AnsiForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};

constexpr std::uint8_t DefaultAttribute = 0x07;

// DECSCUSR: 3 is the blinking underline of the PC's text cursor, 0 the
// terminal's own shape.
constexpr std::string_view UnderlineCursor = "\x1b[3 q";
constexpr std::string_view TerminalCursor = "\x1b[0 q";

void AppendParameter(int value, std::string& out) {
  out += ';';
  out += std::to_string(value);
}

}  // namespace

void AppendGlyph(std::uint8_t ch, Charset charset, std::string& out) {
  if (charset == Charset::Cp437) {
    // Raw CP437, but never a control byte that the terminal would act on.
    out += static_cast<char>(ch < 0x20 || ch == 0x7F ? ' ' : ch);
    return;
  }
  AppendUtf8Glyph(ch, out);
}

std::string SgrParameters(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string parameters = "0";
  if (foreground != 7) AppendParameter(AnsiForeground[foreground], parameters);
  if (background != 0) AppendParameter(AnsiForeground[background] + 10, parameters);
  return parameters;
}

TerminalRenderer::TerminalRenderer(const Screen& screen, Charset charset, OutputSink sink)
    : screen_(screen), charset_(charset), sink_(std::move(sink)) {
  shown_.fill(Cell{' ', DefaultAttribute});
}

void TerminalRenderer::Start() {
  Send("\x1b[0m\x1b[H\x1b[2J");
  column_ = 1;
  row_ = 1;
  attribute_ = DefaultAttribute;
  shown_.fill(Cell{' ', DefaultAttribute});
}

void TerminalRenderer::SetTerminalSize(int columns, int rows) {
  visible_columns_ = std::clamp(columns, 1, Columns);
  visible_rows_ = std::clamp(rows, 1, Rows);
}

void TerminalRenderer::Flush() {
  std::string out;
  for (int row = 1; row <= visible_rows_; ++row) DrawRow(row, out);
  MoveTo(std::min(screen_.CursorColumn(), visible_columns_), std::min(screen_.CursorRow(), visible_rows_), out);
  const int visible = screen_.CursorVisible() ? 1 : 0;
  if (visible != cursor_shown_) {
    out += visible != 0 ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = visible;
  }
  if (screen_.CurrentCursorShape() != shape_shown_) {
    shape_shown_ = screen_.CurrentCursorShape();
    out += shape_shown_ == CursorShape::Underline ? UnderlineCursor : TerminalCursor;
  }
  Send(out);
}

void TerminalRenderer::Finish() {
  Flush();
  // The colours and the cursor's shape back to the terminal's own; the
  // cursor stays where the program left it, so the shell prompt appears there.
  Send(std::string("\x1b[0m\x1b[?25h").append(TerminalCursor));
  attribute_ = DefaultAttribute;
  cursor_shown_ = 1;
  shape_shown_ = CursorShape::TerminalDefault;
}

void TerminalRenderer::DrawRow(int row, std::string& out) {
  for (int column = 1; column <= visible_columns_; ++column) {
    const Cell& cell = screen_.At(column, row);
    Cell& shown = shown_[(row - 1) * Columns + (column - 1)];
    if (cell == shown) continue;
    MoveTo(column, row, out);
    SetAttribute(cell.attribute, out);
    AppendGlyph(cell.ch, charset_, out);
    shown = cell;
    // After its last column a terminal holds the cursor in a pending wrap:
    // the next position is sent explicitly.
    column_ = column < visible_columns_ ? column + 1 : 0;
  }
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == column_ && row == row_) return;
  out += "\x1b[";
  out += std::to_string(row);
  AppendParameter(column, out);
  out += 'H';
  column_ = column;
  row_ = row;
}

void TerminalRenderer::SetAttribute(std::uint8_t attribute, std::string& out) {
  if (attribute == attribute_) return;
  out += "\x1b[";
  out += SgrParameters(attribute);
  out += 'm';
  attribute_ = attribute;
}

void TerminalRenderer::Send(const std::string& out) {
  if (out.empty()) return;
  if (!sink_(out)) dos::Fail(dos::DosError::DiskWriteError, "writing", "CON");
}

}  // namespace console
