// The date and time texts that the initializer stores in the data files.
#pragma once

#include <string>
#include <string_view>

#include "dos/clock.h"

namespace initializer {

// A one-character text gets a "0" in front; a text of more than two
// characters is replaced by its last two; two characters or none stay.
std::string TwoDigits(std::string_view number_text);

// MM/DD/YY; the year is the calendar year minus 1900 through TwoDigits, so
// 1995 gives 95 and 2026 gives 26.
std::string DateText(const dos::DateTime& when);
// Today's date from the system clock.
std::string DateText();

// HH:MM:SS, hours 0..23.
std::string TimeText(const dos::DateTime& when);
// The time of day from the system clock.
std::string TimeText();

}  // namespace initializer
