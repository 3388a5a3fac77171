// The plain transcript: every screen row once, in its final state.
#include <algorithm>
#include <string>

#include "console/renderer.h"
#include "dos/error.h"

namespace console {

TranscriptRenderer::TranscriptRenderer(Screen& screen, Charset charset, OutputSink sink)
    : screen_(screen), charset_(charset), sink_(std::move(sink)) {
  screen.SetObserver(this);
}

void TranscriptRenderer::ShowQuestionsOn(OutputSink sink) { question_sink_ = std::move(sink); }

void TranscriptRenderer::WaitingForKey() {
  if (!question_sink_) return;
  const int row = screen_.CursorRow();
  int end = Columns;
  while (end >= 1 && (screen_.At(end, row).ch == ' ' || screen_.At(end, row).ch == 0)) --end;
  end = std::max(end, screen_.CursorColumn() - 1);
  std::string out = question_row_ != 0 && (row != question_row_ || row_moved_) ? "\r\n" : "\r";
  for (int column = 1; column <= end; ++column) AppendGlyph(screen_.At(column, row).ch, charset_, out);
  out += "\x1b[K";  // what was typed and then rubbed out goes too
  question_row_ = row;
  row_moved_ = false;
  (void)question_sink_(out);  // only a help to the typist; the transcript is the record
}

void TranscriptRenderer::BeforeScroll(const Window& window) {
  row_moved_ = true;
  // The window's top row leaves the screen: it goes out now, after every
  // row above it. The rows that move up keep their written state with them.
  WriteRowsThrough(window.top);
  for (int row = window.top; row < window.bottom; ++row) written_[row] = written_[row + 1];
  written_[window.bottom] = false;
}

void TranscriptRenderer::BeforeClear(const Window& window) {
  row_moved_ = true;
  int last = 0;
  for (int row = 1; row <= window.bottom; ++row) {
    if (!written_[row] && !RowBlank(row)) last = row;
  }
  WriteRowsThrough(last);
  for (int row = window.top; row <= window.bottom; ++row) written_[row] = false;
}

void TranscriptRenderer::Flush() {
  if (pending_.empty()) return;
  const bool sent = sink_(pending_);
  pending_.clear();
  if (!sent) dos::Fail(dos::DosError::DiskWriteError, "writing", "CON");
}

void TranscriptRenderer::Finish() {
  int last = screen_.CursorRow() - 1;
  for (int row = 1; row <= Rows; ++row) {
    if (!written_[row] && !RowBlank(row)) last = std::max(last, row);
  }
  WriteRowsThrough(last);
  Flush();
  if (question_sink_ && question_row_ != 0) (void)question_sink_("\r\n");
}

void TranscriptRenderer::WriteRowsThrough(int last_row) {
  for (int row = 1; row <= last_row; ++row) {
    if (written_[row]) continue;
    int end = Columns;
    while (end >= 1 && (screen_.At(end, row).ch == ' ' || screen_.At(end, row).ch == 0)) --end;
    for (int column = 1; column <= end; ++column) AppendGlyph(screen_.At(column, row).ch, charset_, pending_);
    pending_ += '\n';
    written_[row] = true;
  }
  // A long batch run that never pauses still reaches its log in pieces.
  constexpr std::size_t FlushThreshold = 16384;
  if (pending_.size() >= FlushThreshold) Flush();
}

bool TranscriptRenderer::RowBlank(int row) const {
  for (int column = 1; column <= Columns; ++column) {
    if (screen_.At(column, row).ch != ' ') return false;
  }
  return true;
}

}  // namespace console
