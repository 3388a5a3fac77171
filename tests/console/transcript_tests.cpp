// The transcript: every row once, in its final state, no escape bytes.
#include <gtest/gtest.h>

#include <string>

#include "console/renderer.h"
#include "console/screen.h"
#include "dos/error.h"

namespace {

using console::Charset;
using console::Screen;
using console::TranscriptRenderer;

struct Transcript {
  Screen screen;
  std::string out;
  TranscriptRenderer renderer{screen, Charset::Utf8, [this](std::string_view bytes) {
                                out += bytes;
                                return true;
                              }};
  std::string Finish() {
    renderer.Finish();
    return out;
  }
};

TEST(TranscriptTest, RowRewrittenInPlaceAppearsOnceInItsFinalState) {
  Transcript t;
  t.screen.LineEnd();
  for (int count = 1; count <= 12; ++count) {
    t.screen.GotoXY(1, 2);
    t.screen.Write("Count " + std::to_string(count) + "   ");
    t.renderer.Flush();
  }
  t.screen.LineEnd();
  EXPECT_EQ(t.Finish(), "\nCount 12\n");
}

TEST(TranscriptTest, FullScreenScrollWritesEveryLineInOrder) {
  Transcript t;
  std::string want;
  for (int line = 1; line <= 40; ++line) {
    t.screen.Write("line " + std::to_string(line));
    t.screen.LineEnd();
    want += "line " + std::to_string(line) + "\n";
  }
  EXPECT_EQ(t.Finish(), want);
}

TEST(TranscriptTest, NarrowWindowScrollKeepsFixedRowsOnceAndScrolledRowsInOrder) {
  Transcript t;
  t.screen.Write("title");
  t.screen.LineEnd();
  for (int row = 2; row <= 4; ++row) {
    t.screen.Write("|    |");
    t.screen.LineEnd();
  }
  t.screen.Write("end");
  t.screen.LineEnd();
  t.screen.SetWindow(2, 2, 5, 4);
  t.screen.GotoXY(1, 3);
  for (const char* board : {"a", "b", "c", "d", "e"}) {
    t.screen.LineEnd();
    t.screen.Write(board);
    t.screen.GotoXY(3, t.screen.WhereY());
    t.screen.Write("x");  // rewritten in place
    t.screen.GotoXY(3, t.screen.WhereY());
    t.screen.Write(board);
  }
  t.screen.ResetWindow();
  t.screen.GotoXY(1, 6);
  // The three empty table rows scroll off first, then a and b; c, d, e stay.
  EXPECT_EQ(t.Finish(), "title\n|    |\n|    |\n|    |\n|a a |\n|b b |\n|c c |\n|d d |\n|e e |\nend\n");
}

TEST(TranscriptTest, ExitWritesThroughTheRowAboveTheCursor) {
  struct Case {
    const char* name;
    int cursor_row;
    std::string want;
  };
  const Case cases[] = {
      {"cursor right below the text", 3, "\nhello\n"},
      {"blank rows above the cursor kept", 6, "\nhello\n\n\n\n"},
      {"cursor on the text row", 2, "\nhello\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transcript t;
    t.screen.GotoXY(1, 2);
    t.screen.Write("hello     ");
    t.screen.GotoXY(1, c.cursor_row);
    EXPECT_EQ(t.Finish(), c.want);
  }
}

TEST(TranscriptTest, ClearWritesTheRowsItIsAboutToBlank) {
  Transcript t;
  t.screen.Clear();  // a blank screen writes nothing
  t.screen.Write("first screen");
  t.screen.LineEnd();
  t.screen.Clear();
  t.screen.Write("second");
  t.screen.LineEnd();
  EXPECT_EQ(t.Finish(), "first screen\nsecond\n");
}

TEST(TranscriptTest, GlyphsAreUtf8OrRawCp437AndNoEscapeByte) {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    Screen screen;
    std::string out;
    TranscriptRenderer renderer{screen, charset, [&out](std::string_view bytes) {
                                  out += bytes;
                                  return true;
                                }};
    screen.SetForeground(12);
    screen.SetBackground(1);
    screen.Write("\xDA\xC4\xBF \xFA\x8D\x1B");
    renderer.Finish();
    if (charset == Charset::Utf8) {
      EXPECT_EQ(out, "\u250C\u2500\u2510 \u00B7\u00EC\u2190\n");
    } else {
      EXPECT_EQ(out, "\xDA\xC4\xBF \xFA\x8D \n");
    }
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
  }
}

TEST(TranscriptTest, FailedWriteIsARunTimeError) {
  Screen screen;
  TranscriptRenderer renderer{screen, Charset::Utf8, [](std::string_view) { return false; }};
  screen.Write("text");
  try {
    renderer.Finish();
    FAIL() << "no error";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 101);
  }
}

TEST(TranscriptTest, QuestionsShowOnTheTypistsTerminalAsTheyStand) {
  Transcript t;
  std::string seen;
  t.renderer.ShowQuestionsOn([&seen](std::string_view bytes) {
    seen += bytes;
    return true;
  });
  struct Step {
    const char* write;  // then a wait for a key
    bool line_end_first;
    const char* shown;
  };
  const Step steps[] = {
      {"Overwrite? [Y/N]: ", false, "\rOverwrite? [Y/N]: \x1b[K"},
      {"Y", false, "\rOverwrite? [Y/N]: Y\x1b[K"},
      {"Name: ", true, "\r\nName: \x1b[K"},
      {"ab\b \b", false, "\rName: a\x1b[K"},
  };
  for (const auto& step : steps) {
    if (step.line_end_first) t.screen.LineEnd();
    t.screen.Write(step.write);
    seen.clear();
    t.renderer.WaitingForKey();
    EXPECT_EQ(seen, step.shown) << step.write;
  }
  t.screen.LineEnd();
  seen.clear();
  EXPECT_EQ(t.Finish(), "Overwrite? [Y/N]: Y\nName: a\n");
  EXPECT_EQ(seen, "\r\n");
}

TEST(TranscriptTest, WithoutATypistNothingButTheTranscriptIsWritten) {
  Transcript t;
  t.screen.Write("Question: ");
  t.renderer.WaitingForKey();
  EXPECT_EQ(t.Finish(), "Question:\n");
}

}  // namespace
