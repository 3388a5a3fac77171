// Drives the screen model, both renderers and the key decoders with
// arbitrary bytes: nothing may read or write outside the screen, and the
// cursor must stay inside the window.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace {

// 0xF0 x y: GotoXY; 0xF1 l t r b: SetWindow; 0xF2 c: colours; 0xF3: clear;
// every other byte is written.
void Apply(console::Screen& screen, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  const auto next = [&] { return at < size ? data[at++] : 0; };
  const std::uint8_t op = next();
  switch (op) {
    case 0xF0: {
      const int x = next() % 90, y = next() % 30;
      screen.GotoXY(x, y);
      break;
    }
    case 0xF1: {
      const int left = next() % 90, top = next() % 30, right = next() % 90, bottom = next() % 30;
      screen.SetWindow(left, top, right, bottom);
      break;
    }
    case 0xF2: {
      const int colours = next();
      screen.SetForeground(colours & 0x0F);
      screen.SetBackground(colours >> 4);
      break;
    }
    case 0xF3:
      screen.Clear();
      break;
    default:
      screen.Write(static_cast<char>(op));
  }
}

void CheckCursor(const console::Screen& screen) {
  const console::Window& window = screen.CurrentWindow();
  if (screen.CursorColumn() < window.left || screen.CursorColumn() > window.right ||
      screen.CursorRow() < window.top || screen.CursorRow() > window.bottom) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::Screen screen;
  std::string out;
  const auto sink = [&out](std::string_view bytes) {
    out += bytes;
    return true;
  };
  console::TranscriptRenderer transcript(screen, console::Charset::Utf8, sink);
  console::TerminalRenderer terminal(screen, console::Charset::Cp437, sink);
  for (std::size_t at = 0; at < size;) {
    Apply(screen, data, size, at);
    CheckCursor(screen);
    if (at % 64 == 0) terminal.Flush();
  }
  terminal.Finish();
  transcript.Finish();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < input.size(); ++at) {
    if (input[at] != '\x1b') continue;
    const console::EscapeParse parse = console::ParseEscape(input.substr(at));
    if (parse.status == console::EscapeParse::Status::Complete && parse.consumed == 0) std::abort();
    console::DecodeUtf8(input.substr(at, 4));
  }
  return 0;
}
