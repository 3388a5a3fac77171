// DOS error numbers and the fatal run-time I/O error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dos {

// The DOS and run-time error numbers that this layer reports.
enum class DosError : std::uint16_t {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  LockViolation = 33,
  FileExists = 80,
  DiskReadError = 100,
  DiskWriteError = 101,
  FileNotAssigned = 102,
  FileNotOpen = 103,
  FileNotOpenForInput = 104,
  FileNotOpenForOutput = 105,
};

// The meaning of an error number in lower case, e.g. "file not found".
std::string_view DosErrorText(DosError error);

// Maps a host errno value to the DOS error number a DOS program would see.
DosError DosErrorFromErrno(int host_errno);

// The run-time I/O error stop: thrown by every file operation whose failure
// the caller does not handle, caught once by each program's entry, which
// reports it and exits with the error number.
class RuntimeError : public std::runtime_error {
 public:
  // operation is a verb in -ing form ("opening", "reading", "renaming").
  RuntimeError(DosError error, std::string operation, std::string dos_name, std::string host_path = {});

  DosError Error() const { return error_; }
  int ExitCode() const { return static_cast<int>(error_); }
  const std::string& Operation() const { return operation_; }
  const std::string& DosName() const { return dos_name_; }
  const std::string& HostPath() const { return host_path_; }

 private:
  DosError error_;
  std::string operation_;
  std::string dos_name_;
  std::string host_path_;
};

// The one line a program prints for a run-time error, for example
// "Runtime error 002: file not found, opening C:\BBS\MSGS\GENERAL.IDX".
std::string RuntimeErrorLine(const RuntimeError& error);

// Throws RuntimeError. The DOS name may carry a detail after the name, such
// as "GENERAL.MTX at byte 1234".
[[noreturn]] void Fail(DosError error, std::string_view operation, std::string_view dos_name,
                       std::string_view host_path = {});

}  // namespace dos
