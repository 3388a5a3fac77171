// The system clock, local time with hundredths, or a fixed time for tests.
#include "dos/clock.h"

#include <ctime>

namespace dos {
namespace {

std::optional<DateTime>& FixedClock() {
  static std::optional<DateTime> fixed;
  return fixed;
}

}  // namespace

DateTime Now() {
  if (FixedClock()) return *FixedClock();
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  DateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.weekday = local.tm_wday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  result.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return result;
}

void SetClockForTesting(std::optional<DateTime> fixed) { FixedClock() = fixed; }

}  // namespace dos
