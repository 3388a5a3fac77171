// The host path, the host's reason and the owner of a file that a run-time
// error names, taken when the error is raised.
#include "dos/error_detail.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/dos_path.h"
#include "dos/host_io.h"

namespace dos::detail {
namespace {

struct NotedError {
  int code = 0;
  DosError error = DosError::None;
};

NotedError& Noted() {
  static NotedError noted;
  return noted;
}

// The host code noted for `error`, once; 0 when none is (an injected fault,
// a check of this layer's own, or another error noted since).
int TakeNotedCode(DosError error) {
  NotedError noted = Noted();
  Noted() = {};
  if (noted.error != error || noted.code <= 0 || noted.code >= host::InjectedBase) return 0;
  return noted.code;
}

std::string LowerFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string UserName(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return "uid " + std::to_string(uid);
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the mode can be why the running user was refused: root passes
// every mode but a file without any write permission (which this layer
// takes for DOS's read-only attribute); the owner passes a file it may read
// and write, or a directory it may write and enter.
bool ModeMayRefuse(const struct stat& info, bool file) {
  const uid_t runner = ::geteuid();
  if (runner == 0) return file && (info.st_mode & 0222) == 0;
  if (runner == info.st_uid) return (info.st_mode & (file ? 0600 : 0300)) != (file ? 0600 : 0300);
  return true;
}

// The DOS name that a run-time error's name text begins with, when it is
// one (a path or a file name, not "standard output" or "CON").
std::string_view LeadingDosName(std::string_view text) {
  const std::string_view name = text.substr(0, text.find(' '));
  if (name.find_first_of("\\:.") == std::string_view::npos) return {};
  return name;
}

}  // namespace

std::string AccessDetail(const std::string& host_path) {
  struct stat info {};
  std::string what = "the file";
  std::string path = host_path;
  if (host::Stat(path, info) != 0) {
    path = ParentOf(host_path);
    what = "its directory " + path;
    if (host::Stat(path, info) != 0) return {};
  }
  if (what == "the file" && S_ISDIR(info.st_mode)) return "a directory stands there";
  if (!ModeMayRefuse(info, what == "the file")) return {};
  const std::string owner = UserName(info.st_uid);
  const std::string it = what == "the file" ? "it" : "the directory";
  const std::string text = what + " is owned by " + owner;
  if (info.st_uid == ::geteuid()) return text + " (who runs this) with mode " + ModeText(info.st_mode) + ": chmod " + it;
  return text + " with mode " + ModeText(info.st_mode) + ", the run is by " + UserName(::geteuid()) + ": chown or chmod " +
         it + ", or run as " + owner;
}

void NoteHostError(int code, DosError error) { Noted() = {code, error}; }

namespace {

// The host path of the file an error names, when the caller gave none: the
// leading DOS name resolved, or `reason` set when its drive is not mapped.
void FindHostPath(std::string_view dos_name, std::string& path, std::string& reason) {
  const std::string_view name = LeadingDosName(dos_name);
  if (name.empty()) return;
  if (Locate(name).error == DosError::PathNotFound) {
    reason = "drive " + std::string(name.substr(0, 2)) + " is not mapped in QUI_DRIVES";
  } else {
    path = Resolve(name).host_path;
  }
}

}  // namespace

std::string HostDetail(DosError error, std::string_view operation, std::string_view dos_name,
                       std::string_view host_path) {
  const int code = TakeNotedCode(error);
  std::string path(host_path);
  std::string reason = code != 0 ? LowerFirst(std::strerror(code)) : "";
  // A rename refused is refused by the name it was to take.
  if (const std::size_t to = dos_name.find(" to ");
      operation == "renaming" && error == DosError::AccessDenied && to != std::string_view::npos) {
    dos_name.remove_prefix(to + 4);
    path.clear();
  }
  if (path.empty()) FindHostPath(dos_name, path, reason);
  struct stat info {};
  if (reason.empty() && !path.empty() && (error == DosError::FileNotFound || error == DosError::PathNotFound)) {
    if (const int missing = host::Stat(path, info); missing != 0) reason = LowerFirst(std::strerror(missing));
  }
  if (error == DosError::AccessDenied && !path.empty() && (code == 0 || code == EACCES || code == EPERM)) {
    const std::string owner = AccessDetail(path);
    if (!owner.empty()) reason += (reason.empty() ? "" : "; ") + owner;
  }
  if (path == dos_name) path.clear();
  if (path.empty() && reason.empty()) return {};
  if (path.empty()) return " (" + reason + ")";
  return " (" + path + (reason.empty() ? "" : ": " + reason) + ")";
}

}  // namespace dos::detail
