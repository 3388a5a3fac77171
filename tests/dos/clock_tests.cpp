// The clock seam.
#include <gtest/gtest.h>

#include "dos/clock.h"

namespace {

TEST(ClockTest, FixedClockIsReturnedUntilReleased) {
  dos::DateTime fixed{1995, 7, 14, 5, 23, 59, 58, 99};
  dos::SetClockForTesting(fixed);
  dos::DateTime now = dos::Now();
  EXPECT_EQ(now.year, 1995);
  EXPECT_EQ(now.month, 7);
  EXPECT_EQ(now.day, 14);
  EXPECT_EQ(now.weekday, 5);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_EQ(now.second, 58);
  EXPECT_EQ(now.hundredths, 99);
  dos::SetClockForTesting(std::nullopt);
  now = dos::Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

}  // namespace
