// The animated start-up banner of the small utilities: three rows that fade
// in through a ramp of colours.
#pragma once

#include <string_view>

namespace console {

// Title, separator, date, separator and product line on the first row, the
// description on the second, the notice line on the third. Leaves the cursor
// at column 1 below the notice line, foreground blue (1), cursor visible.
void ShowBanner(std::string_view title, std::string_view date, std::string_view description);

// The banner's notice line (47 characters).
inline constexpr std::string_view BannerNotice = "Native POSIX port; shares the BBS's data files.";

namespace detail {

// Fades `text` in (and out) at the cursor through the colour ramp, then
// writes it once more in `colour` when stayVisible. Pauses: 75 ms a step
// and 50 ms after the fade-in; 200 ms a step and 700 ms when both fades.
void FadeText(std::string_view text, int colour, bool fade_in, bool fade_out, bool stay_visible);
// Sets the foreground and writes the text.
void WriteInColour(std::string_view text, int colour);
// The visible (underline, on a terminal DECSCUSR 3) or hidden cursor shape.
void SetCursorVisible(bool on);

}  // namespace detail

}  // namespace console
