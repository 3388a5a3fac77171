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

void TranscriptRenderer::BeforeScroll(const Window& window) {
  // The window's top row leaves the screen: it goes out now, after every
  // row above it. The rows that move up keep their written state with them.
  WriteRowsThrough(window.top);
  for (int row = window.top; row < window.bottom; ++row) written_[row] = written_[row + 1];
  written_[window.bottom] = false;
}

void TranscriptRenderer::BeforeClear(const Window& window) {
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
