// The two ways the screen model is shown: on a terminal with escape
// sequences, or as a plain transcript of its rows.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

enum class Charset { Utf8, Cp437 };

// Where a renderer's bytes go; false when the write failed.
using OutputSink = std::function<bool(std::string_view bytes)>;

class Renderer : public ScreenObserver {
 public:
  // Shows what has been drawn so far.
  virtual void Flush() = 0;
  // The program ends: shows the final state.
  virtual void Finish() = 0;
  // The program is about to wait for a key.
  virtual void WaitingForKey() {}
};

// Appends the glyph of one CP437 byte in the chosen charset.
void AppendGlyph(std::uint8_t ch, Charset charset, std::string& out);

// Keeps a copy of what the terminal shows and sends only the differences.
// The 80x25 screen sits at the terminal's top left.
class TerminalRenderer : public Renderer {
 public:
  TerminalRenderer(const Screen& screen, Charset charset, OutputSink sink);

  // Clears the terminal and homes its cursor.
  void Start();
  // A terminal smaller than the screen shows its top left part only.
  void SetTerminalSize(int columns, int rows);
  void Flush() override;
  void Finish() override;
  void BeforeScroll(const Window&) override {}
  void BeforeClear(const Window&) override {}

 private:
  void DrawRow(int row, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetAttribute(std::uint8_t attribute, std::string& out);
  void Send(const std::string& out);

  const Screen& screen_;
  Charset charset_;
  OutputSink sink_;
  std::array<Cell, Columns * Rows> shown_;
  int visible_columns_ = Columns;
  int visible_rows_ = Rows;
  int column_ = 0;  // terminal cursor; 0 = unknown
  int row_ = 0;
  int attribute_ = -1;  // current SGR state; -1 = unknown
  int cursor_shown_ = -1;
  CursorShape shape_shown_ = CursorShape::TerminalDefault;
};

// Writes each screen row once, as it stands when it is lost (scrolled off or
// cleared) or at the end, trailing blanks trimmed, without escape sequences.
class TranscriptRenderer : public Renderer {
 public:
  TranscriptRenderer(Screen& screen, Charset charset, OutputSink sink);

  // Someone types at a terminal while the transcript goes elsewhere: each
  // wait for a key shows the cursor's row as it stands (the question and
  // what has been typed) on `sink`, one terminal line per screen row.
  void ShowQuestionsOn(OutputSink sink);

  void Flush() override;
  void Finish() override;
  void WaitingForKey() override;
  void BeforeScroll(const Window& window) override;
  void BeforeClear(const Window& window) override;

 private:
  void WriteRowsThrough(int last_row);
  bool RowBlank(int row) const;

  const Screen& screen_;
  Charset charset_;
  OutputSink sink_;
  std::array<bool, Rows + 1> written_{};
  std::string pending_;
  OutputSink question_sink_;
  int question_row_ = 0;    // the row shown there last; 0 = none yet
  bool row_moved_ = false;  // it scrolled or was cleared since
};

// The SGR parameters of a PC attribute, e.g. "0;94;44". Light grey on black
// is the terminal's own default colours ("0").
std::string SgrParameters(std::uint8_t attribute);

}  // namespace console
