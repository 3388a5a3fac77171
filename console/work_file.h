#pragma once

#include <string>
#include <string_view>

namespace console {

// A work file for the length of one step, armed once the file is created:
// an interrupt (Ctrl-C, SIGTERM, SIGHUP) that ends the program removes it,
// and so does leaving the scope in any other way than through Keep, so a
// failed step never leaves it behind. Keep once the file is in its place
// (or deleted on purpose). One at a time, as RemoveOnInterrupt.
class WorkFileGuard {
 public:
  explicit WorkFileGuard(std::string_view dos_name);
  ~WorkFileGuard();
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;

  // The step is done: the file is no longer this guard's to remove.
  void Keep();

 private:
  std::string dos_name_;
  bool kept_ = false;
};

}  // namespace console
