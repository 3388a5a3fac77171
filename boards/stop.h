// The end of a q-boards command before its work is done: one line for
// standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace boards {

namespace status {
constexpr int Fine = 0;
constexpr int Problems = 1;  // check found problems; QUILLATE.DAT or BOARDS.DAT not opened
constexpr int Usage = 2;     // bad usage or a value refused
constexpr int Locked = 75;   // another program holds BOARDS.DAT
}  // namespace status

class Stop : public std::runtime_error {
 public:
  Stop(int exit_status, const std::string& line) : std::runtime_error(line), exit_status_(exit_status) {}
  int ExitStatus() const { return exit_status_; }

 private:
  int exit_status_;
};

}  // namespace boards
