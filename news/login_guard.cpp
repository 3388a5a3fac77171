#include "news/login_guard.h"

namespace news {

// Placeholder until the failure record lands.
bool LoginGuard::LockedOut(const std::string&, Clock::time_point) { return false; }

std::chrono::milliseconds LoginGuard::RecordFailure(const std::string&, Clock::time_point, bool& locked) {
  locked = false;
  return std::chrono::milliseconds(0);
}

}  // namespace news
