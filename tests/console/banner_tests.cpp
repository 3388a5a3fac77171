// The start-up banner: its rows and colours, and the fade timings taken from
// the recorded pauses instead of waiting for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/banner.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/renderer.h"
#include "console/testing.h"

namespace {

using console::testing::Delays;
using console::testing::RowText;
using console::testing::UseModelOnly;

// The pauses of one fast fade-in: six 75 ms steps, then 50 ms.
std::vector<int> FadeIn() { return {75, 75, 75, 75, 75, 75, 50}; }

std::vector<int> Repeat(const std::vector<int>& piece, int times) {
  std::vector<int> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

std::string Trimmed(int row) {
  std::string text = RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(BannerTest, ThreeRowsInTheirColoursAndFivePiecesOfHalfASecond) {
  UseModelOnly();
  console::Out().SetCursorVisible(false);
  console::ShowBanner("Q-INMSG v1.01", "01\xFA" "18\xFA" "95", "Main Import Routines.");
  EXPECT_EQ(Trimmed(1), "");
  EXPECT_EQ(Trimmed(2), "Q-INMSG v1.01 \xF9 01\xFA" "18\xFA" "95 \xF9 Quillarine BBS Systems Utility");
  EXPECT_EQ(Trimmed(3), "Main Import Routines.");
  EXPECT_EQ(Trimmed(4), "Native POSIX port; shares the BBS's data files.");
  EXPECT_EQ(console::BannerNotice.size(), 47u);
  struct Colour {
    int column, row, foreground;
  };
  const Colour colours[] = {{1, 2, 11}, {13, 2, 11}, {14, 2, 9}, {15, 2, 9}, {16, 2, 9}, {17, 2, 3},
                            {24, 2, 3}, {25, 2, 9}, {27, 2, 9}, {28, 2, 15}, {57, 2, 15}, {1, 3, 9}, {1, 4, 1},  {47, 4, 1}};
  for (const auto& c : colours) {
    EXPECT_EQ(console::Out().At(c.column, c.row).Foreground(), c.foreground) << c.column << "," << c.row;
  }
  EXPECT_EQ(console::Out().CursorColumn(), 1);
  EXPECT_EQ(console::Out().CursorRow(), 5);
  EXPECT_EQ(console::Out().Foreground(), 1);
  EXPECT_TRUE(console::Out().CursorVisible());
  EXPECT_EQ(console::Out().CurrentCursorShape(), console::CursorShape::Underline);
  EXPECT_EQ(Delays(), Repeat(FadeIn(), 5));
}

TEST(BannerTest, EmptyPiecesWriteNothingButStillTakeTheirTime) {
  UseModelOnly();
  console::ShowBanner("", "", "");
  EXPECT_EQ(Trimmed(2), " \xF9  \xF9 Quillarine BBS Systems Utility");
  EXPECT_EQ(Trimmed(3), "");
  EXPECT_EQ(Delays(), Repeat(FadeIn(), 5));
}

TEST(FadeTextTest, TimingsOfEachFlagCombination) {
  const std::vector<int> slow_in = {200, 200, 200, 200, 200, 200, 700};
  const std::vector<int> out_steps = {200, 200, 200, 200, 200, 200};
  struct Case {
    bool fade_in, fade_out;
    std::vector<int> delays;
  };
  std::vector<int> both = slow_in;
  both.insert(both.end(), out_steps.begin(), out_steps.end());
  std::vector<int> out_only = {50};
  out_only.insert(out_only.end(), out_steps.begin(), out_steps.end());
  const Case cases[] = {{true, false, FadeIn()}, {true, true, both}, {false, true, out_only}, {false, false, {50}}};
  for (const auto& c : cases) {
    UseModelOnly();
    console::detail::FadeText("abc", 12, c.fade_in, c.fade_out, true);
    EXPECT_EQ(Delays(), c.delays) << c.fade_in << c.fade_out;
    EXPECT_EQ(Trimmed(1), "abc");
    EXPECT_EQ(console::Out().At(1, 1).Foreground(), 12);
    EXPECT_EQ(console::Out().CursorColumn(), 4);
  }
}

TEST(FadeTextTest, FadeStepsEndOnTheTextAndInvisibleLeavesTheLastRampColour) {
  UseModelOnly();
  console::detail::FadeText("abc", 12, true, false, false);
  EXPECT_EQ(Trimmed(1), "abc");
  EXPECT_EQ(console::Out().At(3, 1).Foreground(), 15) << "last fade-in step is white";
  EXPECT_EQ(console::Out().CursorColumn(), 1) << "backspaced to where the text began";
  UseModelOnly();
  console::detail::FadeText("abc", 12, true, true, false);
  EXPECT_EQ(console::Out().At(1, 1).Foreground(), 0) << "fade-out ends black";
}

TEST(FadeTextTest, PieceWrappingPastTheEdgeIsRedrawnWhereTheBackspacesStopped) {
  UseModelOnly();
  console::Out().GotoXY(75, 1);
  console::detail::FadeText("ABCDEFGHIJ", 14, true, false, true);
  EXPECT_EQ(RowText(1).substr(74), "ABCDEF");
  EXPECT_EQ(console::Out().At(75, 1).Foreground(), 0) << "only the first, black step reached row 1";
  EXPECT_EQ(Trimmed(2), "ABCDEFGHIJ");
  EXPECT_EQ(console::Out().At(1, 2).Foreground(), 14);
  EXPECT_EQ(console::Out().CursorColumn(), 11);
  EXPECT_EQ(console::Out().CursorRow(), 2);
}

}  // namespace

namespace {

// On a terminal every fade step is on the terminal before its pause.
TEST(BannerTerminalTest, EachStepIsShownBeforeItsPause) {
  UseModelOnly();
  auto shown = std::make_shared<std::string>();
  auto renderer = std::make_unique<console::TerminalRenderer>(console::Out(), console::Charset::Utf8,
                                                              [shown](std::string_view bytes) {
                                                                *shown += bytes;
                                                                return true;
                                                              });
  std::vector<std::string> at_pause;
  console::detail::UseRendererForTesting(console::detail::Mode::Terminal, std::move(renderer),
                                         [&](int milliseconds) {
                                           at_pause.push_back(std::to_string(milliseconds) + ":" + *shown);
                                           shown->clear();
                                         });
  console::detail::FadeText("ab", 12, true, false, true);
  console::Flush();
  const std::vector<std::string> want = {
      "75:\x1b[1;1H\x1b[0;30mab\x1b[1;1H\x1b[?25h", "75:\x1b[0;34mab\x1b[1;1H", "75:\x1b[0;94mab\x1b[1;1H",
      "75:\x1b[0;36mab\x1b[1;1H",          "75:\x1b[0;96mab\x1b[1;1H", "75:\x1b[0;97mab\x1b[1;1H",
      "50:",
  };
  EXPECT_EQ(at_pause, want);
  EXPECT_EQ(*shown, "\x1b[0;91mab");
  UseModelOnly();
}

// On a terminal the cursor is hidden while the banner fades in and is the
// PC's underline (DECSCUSR 3) afterwards.
TEST(BannerTerminalTest, CursorHiddenDuringTheBannerThenAnUnderline) {
  UseModelOnly();
  auto shown = std::make_shared<std::string>();
  auto renderer = std::make_unique<console::TerminalRenderer>(console::Out(), console::Charset::Utf8,
                                                              [shown](std::string_view bytes) {
                                                                *shown += bytes;
                                                                return true;
                                                              });
  console::detail::UseRendererForTesting(console::detail::Mode::Terminal, std::move(renderer), [](int) {});
  console::ShowBanner("T", "D", "X");
  console::Flush();
  const std::size_t hidden = shown->find("\x1b[?25l");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_LT(hidden, shown->find("\x1b[0;34mT")) << "hidden with the first (black) fade step";
  EXPECT_EQ(shown->find("\x1b[?25h"), shown->size() - 11) << "shown only at the end";
  EXPECT_TRUE(shown->ends_with("\x1b[?25h\x1b[3 q")) << "visible as an underline at the end";
  UseModelOnly();
}

}  // namespace
