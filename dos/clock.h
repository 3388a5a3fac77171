// The system date and time, through one clock that tests can set.
#pragma once

#include <optional>

namespace dos {

struct DateTime {
  int year = 1980;   // full year, such as 1995
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int weekday = 0;   // 0 = Sunday
  int hour = 0;      // 0..23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The current local date and time (or the time set for tests).
DateTime Now();

// Fixes the clock at `fixed` (nullopt returns to the host clock).
void SetClockForTesting(std::optional<DateTime> fixed);

}  // namespace dos
