#include "news/login_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = news::LoginGuard::Clock;

struct Failure {
  std::chrono::milliseconds delay;
  bool locked;
};

Failure Fail(news::LoginGuard& guard, const std::string& address, Clock::time_point now) {
  bool locked = true;
  const std::chrono::milliseconds delay = guard.RecordFailure(address, now, locked);
  return {delay, locked};
}

TEST(LoginGuardTest, EachFailureWaitsLongerAndTheFifthLocksOutForTenMinutes) {
  news::LoginGuard guard;
  const Clock::time_point start{};
  const struct {
    std::chrono::seconds at;
    std::chrono::milliseconds delay;
    bool locked;
  } failures[] = {{0s, 200ms, false}, {60s, 400ms, false}, {120s, 600ms, false}, {180s, 800ms, false}, {240s, 1000ms, true}};
  for (const auto& [at, delay, locked] : failures) {
    EXPECT_FALSE(guard.LockedOut("192.0.2.1", start + at));
    const Failure failure = Fail(guard, "192.0.2.1", start + at);
    EXPECT_EQ(failure.delay, delay) << at.count();
    EXPECT_EQ(failure.locked, locked) << at.count();
  }
  EXPECT_TRUE(guard.LockedOut("192.0.2.1", start + 240s));
  EXPECT_TRUE(guard.LockedOut("192.0.2.1", start + 240s + 10min - 1ms));
  EXPECT_FALSE(guard.LockedOut("198.51.100.7", start + 300s)) << "other addresses go on";
  EXPECT_FALSE(guard.LockedOut("192.0.2.1", start + 240s + 10min));
  // After the lock-out the count starts again.
  EXPECT_EQ(Fail(guard, "192.0.2.1", start + 240s + 10min).delay, 200ms);
}

TEST(LoginGuardTest, OnlyTheLastTenMinutesCount) {
  news::LoginGuard guard;
  const Clock::time_point start{};
  for (int i = 0; i < 4; ++i) Fail(guard, "192.0.2.1", start + i * 1min);
  // At 10 min the first failure has aged out: three remain, and this one.
  const Failure fifth = Fail(guard, "192.0.2.1", start + 10min);
  EXPECT_EQ(fifth.delay, 800ms);
  EXPECT_FALSE(fifth.locked);
  EXPECT_FALSE(guard.LockedOut("192.0.2.1", start + 10min));
  EXPECT_TRUE(Fail(guard, "192.0.2.1", start + 10min + 1s).locked);
}

TEST(LoginGuardTest, AnIpv6HostCountsByItsNetwork) {
  news::LoginGuard guard;
  const Clock::time_point start{};
  for (int i = 1; i <= 4; ++i) Fail(guard, "2001:db8:1:2::" + std::to_string(i), start);
  EXPECT_TRUE(Fail(guard, "2001:db8:1:2:ffff::9", start).locked);
  EXPECT_TRUE(guard.LockedOut("2001:db8:1:2::77", start));
  EXPECT_FALSE(guard.LockedOut("2001:db8:1:3::1", start));
  Fail(guard, "::ffff:192.0.2.2", start);
  EXPECT_EQ(Fail(guard, "::ffff:192.0.2.1", start).delay, 200ms) << "IPv4 addresses count one by one";
}

TEST(LoginGuardTest, AFloodOfAddressesForgetsTheOldestOnly) {
  news::LoginGuard guard;
  const Clock::time_point start{};
  for (int i = 0; i < 3; ++i) Fail(guard, "oldest", start + i * 1ms);
  for (int i = 0; i < 10000; ++i) Fail(guard, "flood-" + std::to_string(i), start + 1s + i * 1ms);
  EXPECT_EQ(Fail(guard, "oldest", start + 20s).delay, 200ms) << "forgotten to make room";
  EXPECT_EQ(Fail(guard, "flood-9999", start + 20s).delay, 400ms) << "the newest is kept";
}

}  // namespace
