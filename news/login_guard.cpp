#include "news/login_guard.h"

#include <algorithm>

#include <asio/ip/address.hpp>

namespace news {
namespace {

constexpr auto Window = std::chrono::minutes(10);    // failures count this long
constexpr auto LockTime = std::chrono::minutes(10);  // the lock-out lasts this long
constexpr std::size_t LockAfter = 5;                 // failures within Window
constexpr auto DelayPerFailure = std::chrono::milliseconds(200);
// Beyond this many addresses the one whose record ends first is forgotten, so
// that a flood of addresses cannot take the server's memory.
constexpr std::size_t MaxAddresses = 10000;

using Clock = LoginGuard::Clock;

// The last moment at which an address's record still matters.
Clock::time_point EndOf(const std::deque<Clock::time_point>& failures, Clock::time_point locked_until) {
  const Clock::time_point last = failures.empty() ? Clock::time_point{} : failures.back() + Window;
  return std::max(last, locked_until);
}

// Whom the failures of `address` count against: an IPv6 address by its /64
// network, since one host is given a whole /64 and can change its address
// inside it at will; any other address as it is.
std::string Counted(const std::string& address) {
  asio::error_code error;
  const asio::ip::address parsed = asio::ip::make_address(address, error);
  if (error || !parsed.is_v6() || parsed.to_v6().is_v4_mapped()) return address;
  asio::ip::address_v6::bytes_type bytes = parsed.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace

bool LoginGuard::LockedOut(const std::string& client, Clock::time_point now) {
  const std::string address = Counted(client);
  const auto found = records_.find(address);
  if (found == records_.end()) return false;
  if (EndOf(found->second.failures, found->second.locked_until) <= now) {
    records_.erase(found);
    return false;
  }
  return now < found->second.locked_until;
}

std::chrono::milliseconds LoginGuard::RecordFailure(const std::string& client, Clock::time_point now, bool& locked) {
  const std::string address = Counted(client);
  locked = false;
  if (!records_.contains(address) && records_.size() >= MaxAddresses) {
    std::erase_if(records_, [now](const auto& entry) { return EndOf(entry.second.failures, entry.second.locked_until) <= now; });
    if (records_.size() >= MaxAddresses) {
      records_.erase(std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
        return EndOf(a.second.failures, a.second.locked_until) < EndOf(b.second.failures, b.second.locked_until);
      }));
    }
  }
  Record& record = records_[address];
  while (!record.failures.empty() && record.failures.front() + Window <= now) record.failures.pop_front();
  record.failures.push_back(now);
  // More failures than lock an address out add nothing: the count, and the
  // memory an address holds, stop there.
  if (record.failures.size() > LockAfter) record.failures.pop_front();
  const auto count = static_cast<int>(record.failures.size());
  if (record.failures.size() >= LockAfter && now >= record.locked_until) {
    record.locked_until = now + LockTime;
    locked = true;
  }
  return DelayPerFailure * count;
}

}  // namespace news
