// Rebuilding a file under a work name and putting it in place in one rename.
#include "dos/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

#include "dos/attributes.h"
#include "dos/dos_path.h"
#include "dos/host_io.h"
#include "dos/name_cache.h"

namespace dos {
namespace {

// The host paths of the work files a stop signal removes, as plain buffers
// that a signal handler can read; a slot counts only while it is armed.
// PACK rebuilds two files at once; a copy across file systems adds one.
constexpr std::size_t Slots = 4;
constexpr std::size_t PathMax = 4096;
std::array<std::array<char, PathMax>, Slots> signal_paths{};
std::array<volatile std::sig_atomic_t, Slots> signal_armed{};

int ArmSlot(const std::string& host_path) {
  if (host_path.size() >= PathMax) return -1;
  for (std::size_t slot = 0; slot < Slots; ++slot) {
    if (signal_armed[slot] != 0) continue;
    host_path.copy(signal_paths[slot].data(), host_path.size());
    signal_paths[slot][host_path.size()] = '\0';
    signal_armed[slot] = 1;
    return static_cast<int>(slot);
  }
  return -1;
}

void DisarmSlot(int& slot) {
  if (slot >= 0) signal_armed[static_cast<std::size_t>(slot)] = 0;
  slot = -1;
}

std::size_t LeafStart(std::string_view dos_name) {
  const std::size_t separator = dos_name.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// What the target is now: whether it exists, and its mode, owner and DOS
// attributes to hand on. A target that may not be replaced is error 5: a
// directory, a read-only file (as DOS refuses to delete it), a file the
// running user may not write (left by another user's run).
struct TargetState {
  DosError error = DosError::None;
  bool exists = false;
  struct stat info {};
  std::uint8_t attributes = 0;
};

TargetState LookAtTarget(const detail::Resolved& target) {
  TargetState state;
  if (!target.exists || host::LinkStat(target.host_path, state.info) != 0) return state;
  // A link at the name is replaced itself; its target is never written.
  if (S_ISLNK(state.info.st_mode)) return state;
  state.exists = true;
  if (S_ISDIR(state.info.st_mode) || (state.info.st_mode & S_IWUSR) == 0 ||
      ::faccessat(AT_FDCWD, target.host_path.c_str(), W_OK, AT_EACCESS) != 0) {
    state.error = DosError::AccessDenied;
    return state;
  }
  state.attributes = detail::AttributesOf(target.host_path, state.info);
  return state;
}

// Gives the closed work file what the file it replaces had.
DosError HandOn(const std::string& work_path, const TargetState& target) {
  if (!target.exists) return DosError::None;
  if (int code = host::ChmodEntry(work_path, target.info.st_mode & 07777)) return host::ErrorOf(code);
  if (::geteuid() == 0) {
    if (int code = host::ChownEntry(work_path, target.info.st_uid, target.info.st_gid)) return host::ErrorOf(code);
  }
  if (target.attributes == 0) return DosError::None;
  return detail::ApplyAttributes(work_path, target.attributes);
}

// Copies the closed file `from` byte for byte into `to`, whole.
void CopyWhole(std::string_view from_name, std::string_view to_name, std::string_view work_name) {
  RecordFile from;
  from.Open(from_name, 1, Access::Read);
  WholeFile copy;
  copy.Create(work_name, 1);
  std::vector<std::uint8_t> buffer(std::size_t{64} * 1024);
  while (const std::size_t count = from.ReadSome(buffer)) {
    copy.Records().Write(std::span<const std::uint8_t>(buffer.data(), count));
  }
  from.Close();
  copy.Install(to_name);
}

}  // namespace

WholeFile::~WholeFile() {
  if (armed_) Discard();
  armed_ = false;
  DisarmSlot(slot_);
}

DosError WholeFile::TryCreate(std::string_view work_name, std::size_t record_size) {
  if (armed_) Discard();
  placed_ = false;
  work_name_ = work_name;
  const DosError error = records_.TryCreateAfresh(work_name, record_size);
  if (error != DosError::None) return error;
  host_path_ = records_.HostPath();
  slot_ = ArmSlot(host_path_);
  armed_ = true;
  return DosError::None;
}

void WholeFile::Create(std::string_view work_name, std::size_t record_size) {
  if (const DosError error = TryCreate(work_name, record_size); error != DosError::None) {
    Fail(error, "creating", work_name);
  }
}

void WholeFile::CreateText(std::string_view work_name) {
  if (armed_) Discard();
  placed_ = false;
  work_name_ = work_name;
  if (const DosError error = text_.TryCreateAfresh(work_name); error != DosError::None) {
    Fail(error, "creating", work_name);
  }
  host_path_ = text_.HostPath();
  slot_ = ArmSlot(host_path_);
  armed_ = true;
}

void WholeFile::Install(std::string_view target, std::string_view operation) {
  try {
    if (records_.IsOpen()) {
      records_.Sync();
      records_.Close();
    }
    if (text_.IsOpen()) {
      text_.Sync();
      text_.Close();
    }
  } catch (const RuntimeError& e) {
    if (armed_) Discard();
    Fail(e.Error(), operation, target, e.HostPath());
  }
  const detail::Resolved resolved = detail::Resolve(target);
  // Looked up before the rename changes the directory, so that the
  // listing behind the lookups is not read again for it.
  const detail::Resolved work = detail::Resolve(work_name_);
  DosError error = resolved.error;
  if (error == DosError::None && !resolved.parent_exists) error = DosError::PathNotFound;
  const TargetState state = LookAtTarget(resolved);
  if (error == DosError::None) error = state.error;
  if (error == DosError::None) error = HandOn(host_path_, state);
  if (error == DosError::None) {
    const int renamed = host::Rename(host_path_, resolved.host_path);
    if (host::ErrorOf(renamed) == DosError::NotSameDevice) {
      // Another file system: the content goes there whole first.
      const std::string beside = std::string(target.substr(0, LeafStart(target))) +
                                 work_name_.substr(LeafStart(work_name_));
      CopyWhole(work_name_, target, beside);
      placed_ = true;
      Discard();
      return;
    }
    error = renamed == 0 ? DosError::None : host::ErrorOf(renamed);
  }
  if (error == DosError::None) {
    detail::NoteRemoved(work.parent, work.leaf);
    detail::NoteAdded(resolved.parent, resolved.leaf);
    armed_ = false;
    placed_ = true;
    DisarmSlot(slot_);
    // The new name is there for good only once the directory is on the disk.
    if (int code = host::SyncDirectory(resolved.parent)) {
      Fail(host::ErrorOf(code, host::Direction::Write), operation, target, resolved.host_path);
    }
    return;
  }
  if (armed_) Discard();
  Fail(error, operation, target, resolved.host_path);
}

void WholeFile::Keep() {
  armed_ = false;
  DisarmSlot(slot_);
}

void WholeFile::Discard() {
  // Closed without a word: the file goes anyway.
  records_ = RecordFile();
  text_ = TextFile();
  if (armed_ && !host_path_.empty()) {
    const int code = host::Unlink(host_path_);
    // A removal that failed is tried once more when the scope ends.
    if (code != 0 && code != ENOENT) return;
    if (code == 0) {
      const detail::Resolved work = detail::Resolve(work_name_);
      detail::NoteRemoved(work.parent, work.leaf);
    }
  }
  armed_ = false;
  DisarmSlot(slot_);
}

void WriteWhole(std::string_view target, std::span<const std::uint8_t> bytes) {
  WholeFile file;
  const std::string work = WorkNameOf(target);
  if (const DosError error = file.TryCreate(work, 1); error != DosError::None) {
    Fail(error, "writing", target, detail::Resolve(work).host_path);
  }
  try {
    file.Records().Write(bytes);
  } catch (const RuntimeError& e) {
    file.Discard();
    Fail(e.Error(), "writing", target, e.HostPath());
  }
  file.Install(target);
}

std::string WorkNameOf(std::string_view dos_name) {
  const std::size_t leaf = LeafStart(dos_name);
  const std::size_t dot = dos_name.rfind('.');
  const bool dotted = dot != std::string_view::npos && dot >= leaf;
  if (dotted && dot + 1 < dos_name.size() && dos_name.back() != '$') {
    std::string work(dos_name);
    work.back() = '$';
    return work;
  }
  return std::string(dos_name.substr(0, dotted ? dot : dos_name.size())) + ".$$$";
}

void RemoveWorkFilesOnSignal() {
  for (std::size_t slot = 0; slot < Slots; ++slot) {
    if (signal_armed[slot] != 0) ::unlink(signal_paths[slot].data());
  }
}

}  // namespace dos
