// The start-up banner and its fade routine.
#include "console/banner.h"

#include <array>
#include <string>

#include "console/colours.h"
#include "console/console.h"

namespace console {

namespace {

constexpr std::array<int, 6> FadeRamp = {colour::Black, colour::Blue,      colour::LightBlue,
                                         colour::Cyan,  colour::LightCyan, colour::White};
constexpr std::string_view Separator = " \xF9 ";
constexpr std::string_view ProductLine = "Quillarine BBS Systems Utility";

// Writes the text in one ramp colour and backspaces over it.
void FadeStep(std::string_view text, int step, int pause_ms) {
  SetForeground(FadeRamp[step]);
  Write(text);
  Write(std::string(text.size(), '\b'));
  Delay(pause_ms);
}

}  // namespace

namespace detail {

void FadeText(std::string_view text, int colour, bool fade_in, bool fade_out, bool stay_visible) {
  const bool slow = fade_in && fade_out;
  if (fade_in) {
    for (int step = 0; step <= 5; ++step) FadeStep(text, step, slow ? 200 : 75);
  }
  Delay(slow ? 700 : 50);
  if (fade_out) {
    for (int step = 5; step >= 0; --step) FadeStep(text, step, 200);
  }
  if (stay_visible) WriteInColour(text, colour);
}

void WriteInColour(std::string_view text, int colour) {
  SetForeground(colour);
  Write(text);
}

// The PC's shapes: visible is the underline, whatever the shape was before.
void SetCursorVisible(bool on) {
  Out().SetCursorVisible(on);
  if (on) Out().SetCursorShape(CursorShape::Underline);
}

}  // namespace detail

void ShowBanner(std::string_view title, std::string_view date, std::string_view description) {
  using detail::FadeText;
  using detail::WriteInColour;
  detail::SetCursorVisible(false);
  LineEnd();
  FadeText(title, 11, true, false, true);
  WriteInColour(Separator, colour::LightBlue);
  FadeText(date, 3, true, false, true);
  WriteInColour(Separator, colour::LightBlue);
  FadeText(ProductLine, 15, true, false, true);
  LineEnd();
  FadeText(description, 9, true, false, true);
  LineEnd();
  FadeText(BannerNotice, 1, true, false, true);
  LineEnd();
  detail::SetCursorVisible(true);
}

}  // namespace console
