// DOS error numbers, their texts, the errno mapping and the run-time stop.
#include "dos/error.h"

#include <cerrno>
#include <cstdio>

#include "dos/error_detail.h"

namespace dos {

std::string_view DosErrorText(DosError error) {
  switch (error) {
    case DosError::None: return "no error";
    case DosError::FileNotFound: return "file not found";
    case DosError::PathNotFound: return "path not found";
    case DosError::TooManyOpenFiles: return "too many open files";
    case DosError::AccessDenied: return "access denied";
    case DosError::InvalidHandle: return "invalid handle";
    case DosError::InvalidDrive: return "invalid drive";
    case DosError::NotSameDevice: return "not same device";
    case DosError::NoMoreFiles: return "no more files";
    case DosError::LockViolation: return "lock violation";
    case DosError::FileExists: return "file exists";
    case DosError::DiskReadError: return "disk read error";
    case DosError::DiskWriteError: return "disk write error";
    case DosError::FileNotAssigned: return "file not assigned";
    case DosError::FileNotOpen: return "file not open";
    case DosError::FileNotOpenForInput: return "file not open for input";
    case DosError::FileNotOpenForOutput: return "file not open for output";
  }
  return "unknown error";
}

DosError DosErrorFromErrno(int host_errno) {
  switch (host_errno) {
    case 0: return DosError::None;
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EBADF: return DosError::InvalidHandle;
    case EXDEV: return DosError::NotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosError::DiskWriteError;
    case EIO: return DosError::DiskReadError;
    default: return DosError::AccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST...
  }
}

namespace {

std::string ComposeWhat(DosError error, const std::string& operation, const std::string& dos_name) {
  char number[8];
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(error));
  std::string line = "Runtime error ";
  line += number;
  line += ": ";
  line += DosErrorText(error);
  if (!operation.empty()) line += ", " + operation;
  if (!dos_name.empty()) line += " " + dos_name;
  return line;
}

}  // namespace

RuntimeError::RuntimeError(DosError error, std::string operation, std::string dos_name, std::string host_path)
    : std::runtime_error(ComposeWhat(error, operation, dos_name) +
                         detail::HostDetail(error, operation, dos_name, host_path)),
      error_(error),
      operation_(std::move(operation)),
      dos_name_(std::move(dos_name)),
      host_path_(std::move(host_path)) {}

std::string RuntimeErrorLine(const RuntimeError& error) {
  return ComposeWhat(error.Error(), error.Operation(), error.DosName());
}

void Fail(DosError error, std::string_view operation, std::string_view dos_name, std::string_view host_path) {
  throw RuntimeError(error, std::string(operation), std::string(dos_name), std::string(host_path));
}

}  // namespace dos
