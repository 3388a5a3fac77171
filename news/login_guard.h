// Failed logins per client address: a growing delay before each 481 and a
// lock-out after too many failures. An IPv6 address counts by its /64
// network, which one host can fill with addresses of its own.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

namespace news {

class LoginGuard {
 public:
  using Clock = std::chrono::steady_clock;

  // True while `client` (its address) is locked out (5 failures within 10 minutes lock it
  // out for the next 10 minutes): the answer is 481 at once, whatever the
  // password.
  bool LockedOut(const std::string& client, Clock::time_point now);

  // Records a failure; returns how long to wait before answering 481 (0.2 s
  // times the failures from that client's address in the last 10 minutes). `locked`
  // is set when this failure locked the address out (log it once).
  std::chrono::milliseconds RecordFailure(const std::string& client, Clock::time_point now, bool& locked);

 private:
  struct Record {
    std::deque<Clock::time_point> failures;  // within the last 10 minutes
    Clock::time_point locked_until{};
  };
  std::map<std::string, Record> records_;
};

}  // namespace news
