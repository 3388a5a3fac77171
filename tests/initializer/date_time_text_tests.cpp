#include "initializer/date_time_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeTextTests, TwoDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"7", "07"}, {"12", "12"}, {"126", "26"}, {"1995", "95"}, {"00", "00"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(initializer::TwoDigits(in), out) << in;
}

TEST(DateTimeTextTests, DateAndTimeTexts) {
  const struct {
    dos::DateTime when;
    const char* date;
    const char* time;
  } cases[] = {
      {{2000, 1, 1, 6, 9, 5, 3, 0}, "01/01/00", "09:05:03"},
      {{1995, 6, 2, 5, 14, 3, 27, 0}, "06/02/95", "14:03:27"},
      {{2026, 12, 22, 2, 23, 59, 59, 99}, "12/22/26", "23:59:59"},
      {{1980, 1, 1, 2, 0, 0, 0, 0}, "01/01/80", "00:00:00"},
  };
  for (const auto& [when, date, time] : cases) {
    EXPECT_EQ(initializer::DateText(when), date);
    EXPECT_EQ(initializer::TimeText(when), time);
  }
}

TEST(DateTimeTextTests, ReadTheSystemClock) {
  dos::SetClockForTesting(dos::DateTime{1999, 12, 31, 5, 7, 8, 9, 0});
  EXPECT_EQ(initializer::DateText(), "12/31/99");
  EXPECT_EQ(initializer::TimeText(), "07:08:09");
  dos::SetClockForTesting(std::nullopt);
}

}  // namespace
