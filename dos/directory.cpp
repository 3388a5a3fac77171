// Delete, rename, replace, attributes and existence by DOS name.
#include "dos/attributes.h"
#include "dos/dos_path.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"

namespace dos {
namespace {

// The entry must exist; returns its error otherwise.
DosError Existing(const detail::Resolved& resolved) {
  if (resolved.error != DosError::None) return resolved.error;
  if (!resolved.exists) return detail::MissingError(resolved);
  return DosError::None;
}

// DOS refuses to delete or overwrite a directory or a read-only file.
DosError CheckRemovable(const std::string& host_path) {
  struct stat info {};
  if (host::LinkStat(host_path, info) != 0) return DosError::FileNotFound;
  if (S_ISLNK(info.st_mode)) return DosError::None;  // the link goes, not its target
  if (S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0) return DosError::AccessDenied;
  return DosError::None;
}

}  // namespace

DosError TryDelete(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (DosError error = Existing(resolved); error != DosError::None) return error;
  if (DosError error = CheckRemovable(resolved.host_path); error != DosError::None) return error;
  if (int code = host::Unlink(resolved.host_path)) return host::ErrorOf(code);
  detail::NoteRemoved(resolved.parent, resolved.leaf);
  return DosError::None;
}

void Delete(std::string_view dos_name) {
  DosError error = TryDelete(dos_name);
  if (error != DosError::None) Fail(error, "deleting", dos_name);
}

DosError TryRename(std::string_view old_name, std::string_view new_name) {
  detail::Resolved from = detail::Resolve(old_name);
  if (DosError error = Existing(from); error != DosError::None) return error;
  detail::Resolved to = detail::Resolve(new_name);
  if (to.error != DosError::None) return to.error;
  if (to.exists) return to.host_path == from.host_path ? DosError::None : DosError::AccessDenied;
  if (!to.parent_exists) return DosError::PathNotFound;
  if (int code = host::Rename(from.host_path, to.host_path)) return host::ErrorOf(code);
  detail::NoteRemoved(from.parent, from.leaf);
  detail::NoteAdded(to.parent, to.leaf);
  return DosError::None;
}

void Rename(std::string_view old_name, std::string_view new_name) {
  DosError error = TryRename(old_name, new_name);
  if (error != DosError::None) Fail(error, "renaming", old_name);
}

DosError TryReplace(std::string_view work_name, std::string_view target_name) {
  detail::Resolved work = detail::Resolve(work_name);
  if (DosError error = Existing(work); error != DosError::None) return error;
  detail::Resolved target = detail::Resolve(target_name);
  if (target.error != DosError::None) return target.error;
  if (!target.parent_exists) return DosError::PathNotFound;
  if (target.exists && target.host_path == work.host_path) return DosError::None;
  if (target.exists) {
    if (DosError error = CheckRemovable(target.host_path); error != DosError::None) return error;
  }
  if (int code = host::Rename(work.host_path, target.host_path)) return host::ErrorOf(code);
  detail::NoteRemoved(work.parent, work.leaf);
  detail::NoteAdded(target.parent, target.leaf);
  // The new name is there for good only once the directory is on the disk.
  if (int code = host::SyncDirectory(target.parent)) return host::ErrorOf(code, host::Direction::Write);
  return DosError::None;
}

void Replace(std::string_view work_name, std::string_view target_name) {
  DosError error = TryReplace(work_name, target_name);
  if (error != DosError::None) Fail(error, "renaming", std::string(work_name) + " to " + std::string(target_name));
}

std::optional<std::uint8_t> GetAttributes(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error != DosError::None || !resolved.exists) return std::nullopt;
  struct stat info {};
  if (host::LinkStat(resolved.host_path, info) != 0) return std::nullopt;
  return detail::AttributesOf(resolved.host_path, info);
}

DosError TrySetAttributes(std::string_view dos_name, std::uint8_t attributes) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (DosError error = Existing(resolved); error != DosError::None) return error;
  return detail::ApplyAttributes(resolved.host_path, attributes);
}

void SetAttributes(std::string_view dos_name, std::uint8_t attributes) {
  DosError error = TrySetAttributes(dos_name, attributes);
  if (error != DosError::None) Fail(error, "setting attributes of", dos_name);
}

bool Exists(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  return resolved.error == DosError::None && resolved.exists;
}

bool IsSymbolicLink(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error != DosError::None || !resolved.exists) return false;
  struct stat info {};
  return host::LinkStat(resolved.host_path, info) == 0 && S_ISLNK(info.st_mode);
}

DosError TryMakeDirectory(std::string_view dos_name) {
  detail::Resolved resolved = detail::Resolve(dos_name);
  if (resolved.error != DosError::None) return resolved.error;
  if (resolved.exists || resolved.leaf.empty()) return DosError::AccessDenied;
  if (!resolved.parent_exists) return DosError::PathNotFound;
  if (int code = host::MakeDirectory(resolved.host_path)) return host::ErrorOf(code);
  detail::NoteAdded(resolved.parent, resolved.leaf);
  if (int code = host::SyncDirectory(resolved.parent)) return host::ErrorOf(code, host::Direction::Write);
  return DosError::None;
}

}  // namespace dos
