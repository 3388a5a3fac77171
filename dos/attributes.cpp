// Reading and writing DOS attributes on the host.
#include "dos/attributes.h"

#include <cerrno>
#include <cstdio>

#include "dos/dos_path.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"

namespace dos::detail {
namespace {

constexpr const char* XattrName = "user.DOSATTRIB";
constexpr std::uint8_t XattrBits = attr::Hidden | attr::System | attr::Archive;

std::uint8_t StoredAttrib(const std::string& host_path) {
  std::string value;
  if (host::GetXattr(host_path, XattrName, value) != 0) return 0;
  return ParseDosAttrib(value);
}

// The host refusing extended attributes (no support, or a symbolic link,
// which cannot carry user attributes) means they stay clear.
bool XattrUnsupported(int code) { return code == ENOTSUP || code == EPERM || code == ENOSYS; }

DosError WriteXattr(const std::string& host_path, std::uint8_t stored, std::uint8_t wanted) {
  if (stored == wanted) return DosError::None;
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(wanted));
  int code = host::SetXattr(host_path, XattrName, text);
  if (code == 0 || XattrUnsupported(code)) return DosError::None;
  return host::ErrorOf(code);
}

DosError ApplyReadOnly(const std::string& host_path, const struct stat& info, bool read_only) {
  mode_t mode = info.st_mode & 07777;
  mode_t wanted = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (wanted == mode) return DosError::None;
  int code = host::Chmod(host_path, wanted);
  return code == 0 ? DosError::None : host::ErrorOf(code);
}

}  // namespace

std::uint8_t ParseDosAttrib(const std::string& value) {
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  unsigned bits = 0;
  for (std::size_t i = 2; i < value.size(); ++i) {
    char c = value[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;  // Samba follows the text with a NUL and more data
    bits = (bits << 4) | static_cast<unsigned>(digit);
    if (bits > 0xFFFF) return 0;
  }
  return static_cast<std::uint8_t>(bits & 0xFF);
}

std::uint8_t AttributesOf(const std::string& host_path, const struct stat& info) {
  struct stat target = info;
  if (S_ISLNK(info.st_mode)) (void)host::Stat(host_path, target);  // a link shows its target
  std::uint8_t stored = StoredAttrib(host_path);
  std::uint8_t attributes = stored & XattrBits;
  if (S_ISDIR(target.st_mode)) {
    attributes |= attr::Directory | (stored & attr::ReadOnly);
  } else if ((target.st_mode & S_IWUSR) == 0) {
    attributes |= attr::ReadOnly;
  }
  return attributes;
}

DosError ApplyAttributes(const std::string& host_path, std::uint8_t attributes) {
  struct stat info {};
  if (host::LinkStat(host_path, info) != 0) return DosError::FileNotFound;
  std::uint8_t stored = StoredAttrib(host_path);
  std::uint8_t kept = stored & static_cast<std::uint8_t>(~(XattrBits | attr::ReadOnly));
  std::uint8_t wanted = kept | (attributes & XattrBits);
  if (S_ISDIR(info.st_mode)) {
    wanted |= attributes & attr::ReadOnly;
  } else if (!S_ISLNK(info.st_mode)) {
    // A link's target keeps its own permissions.
    DosError error = ApplyReadOnly(host_path, info, (attributes & attr::ReadOnly) != 0);
    if (error != DosError::None) return error;
  }
  return WriteXattr(host_path, stored, wanted);
}

}  // namespace dos::detail
