// The terminal view: PC colours as SGR, glyphs as UTF-8, differences only.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace {

using console::Charset;
using console::Screen;
using console::TerminalRenderer;

TEST(Cp437Test, ScreenGlyphsSpotChecks) {
  struct Case {
    std::uint8_t ch;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},          {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x7F, "\u2302"},
      {0x8D, "\u00EC"},     {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xD9, "\u2518"},
      {0xC5, "\u253C"},     {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xF9, "\u2219"},
      {0xFA, "\u00B7"},     {0xFE, "\u25A0"}, {0xFF, "\u00A0"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"},
  };
  for (const auto& c : cases) {
    std::string out;
    console::AppendUtf8Glyph(c.ch, out);
    EXPECT_EQ(out, c.utf8) << "byte " << int{c.ch};
  }
}

TEST(TerminalRendererTest, PcColoursBecomeAnsiColours) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "0"},       {0x00, "0;30"},    {0x01, "0;34"}, {0x04, "0;31"}, {0x03, "0;36"}, {0x06, "0;33"},
      {0x08, "0;90"},    {0x09, "0;94"},    {0x0C, "0;91"}, {0x0E, "0;93"}, {0x0F, "0;97"}, {0x1E, "0;93;44"},
      {0x47, "0;41"},    {0x70, "0;30;47"} /* black on grey */,
  };
  for (const auto& c : cases) EXPECT_EQ(console::SgrParameters(c.attribute), c.sgr) << int{c.attribute};
}

struct Terminal {
  Screen screen;
  std::string out;
  TerminalRenderer renderer;
  explicit Terminal(Charset charset = Charset::Utf8)
      : renderer(screen, charset, [this](std::string_view bytes) {
          out += bytes;
          return true;
        }) {
    renderer.Start();
  }
  std::string Take() {
    std::string taken;
    taken.swap(out);
    return taken;
  }
};

TEST(TerminalRendererTest, StartClearsAndFlushSendsOnlyDifferences) {
  Terminal t;
  EXPECT_EQ(t.Take(), "\x1b[0m\x1b[H\x1b[2J");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[?25h") << "blank screen: nothing to draw, cursor shown";
  t.screen.GotoXY(5, 3);
  t.screen.SetForeground(14);
  t.screen.Write("A\xC4");
  t.screen.SetForeground(7);
  t.screen.Write("B");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[3;5H\x1b[0;93mA\u2500\x1b[0mB");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "");
  t.screen.GotoXY(7, 3);
  t.screen.Write("B");  // the same cell again: nothing to send but the cursor
  t.screen.SetCursorVisible(false);
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[?25l");
}

TEST(TerminalRendererTest, ScrolledNarrowWindowRedrawsOnlyItsChangedCells) {
  Terminal t;
  t.screen.SetWindow(3, 1, 5, 2);
  t.screen.Write("ab");
  t.screen.LineEnd();
  t.screen.Write("cd");
  t.renderer.Flush();
  t.Take();
  t.screen.LineEnd();  // row 1 becomes "cd", row 2 blank
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[1;3Hcd\x1b[2;3H  \x1b[2;3H");
}

TEST(TerminalRendererTest, LastColumnForcesAnExplicitMoveAndCp437IsRaw) {
  Terminal t(Charset::Cp437);
  t.Take();
  t.screen.GotoXY(80, 1);
  t.screen.Write("\xDB");
  t.screen.GotoXY(1, 2);
  t.screen.Write("\x01");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[1;80H\xDB\x1b[2;1H \x1b[?25h") << "control glyphs are blanks in raw CP437";
}

TEST(TerminalRendererTest, FinishResetsColoursAndShowsTheCursorWhereTheModelHasIt) {
  Terminal t;
  t.screen.SetCursorVisible(false);
  t.screen.SetForeground(12);
  t.screen.Write("x");
  t.Take();
  t.renderer.Finish();
  EXPECT_EQ(t.Take(), "\x1b[0;91mx\x1b[?25l\x1b[0m\x1b[?25h\x1b[0 q") << "the terminal's own cursor shape";
}

// The PC's underline cursor is DECSCUSR 3 (blinking underline), sent once
// when the model asks for it; the end gives the terminal its own shape
// (DECSCUSR 0) back.
TEST(TerminalRendererTest, UnderlineCursorShapeAndTheTerminalsOwnAtTheEnd) {
  Terminal t;
  t.renderer.Flush();
  t.Take();
  t.screen.SetCursorShape(console::CursorShape::Underline);
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[3 q");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "") << "sent once";
  t.screen.SetCursorShape(console::CursorShape::TerminalDefault);
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[0 q");
  t.screen.SetCursorShape(console::CursorShape::Underline);
  t.renderer.Finish();
  EXPECT_EQ(t.Take(), "\x1b[3 q\x1b[0m\x1b[?25h\x1b[0 q");
}

}  // namespace

namespace {

TEST(TerminalRendererTest, SmallerTerminalShowsTheTopLeftPart) {
  Terminal t;
  t.renderer.SetTerminalSize(10, 3);
  t.Take();
  t.screen.GotoXY(9, 3);
  t.screen.Write("abcd");  // columns 9..12 of row 3
  t.screen.GotoXY(1, 4);
  t.screen.Write("hidden");
  t.renderer.Flush();
  EXPECT_EQ(t.Take(), "\x1b[3;9Hab\x1b[3;7H\x1b[?25h") << "cursor (7,4) kept on the last row";
}

}  // namespace
