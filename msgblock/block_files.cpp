#include "msgblock/block_files.h"

#include <cstdint>
#include <vector>

#include "console/work_file.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "msgblock/block_copy.h"
#include "msgblock/block_format.h"

namespace msgblock {
namespace {

bool IsSameFile(std::string_view first, std::string_view second) {
  return dos::HostPath(first) == dos::HostPath(second);
}

// Copies a file byte for byte and waits until the copy is on the disk. A
// copy that fails half-way is removed again.
void CopyFileSynced(std::string_view from_name, const std::string& to_name) {
  dos::RecordFile from;
  from.Open(from_name, 1, dos::Access::Read);
  dos::RecordFile to;
  to.Create(to_name, 1);
  try {
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (const std::size_t count = from.ReadSome(buffer)) {
      to.Write(std::span<const std::uint8_t>(buffer.data(), count));
    }
    to.Sync();
    to.Close();
    from.Close();
  } catch (const dos::RuntimeError&) {
    to = dos::RecordFile();
    (void)dos::TryDelete(to_name);
    throw;
  }
}

// Puts the finished work file in the message file's place in one rename.
// When the message file lies on another file system, the work file is
// first copied beside it and the copy renamed over it, so the old content
// is never gone before the new one is whole.
void InstallWorkFile(std::string_view message_file) {
  const dos::DosError error = dos::TryReplace(WorkFile, message_file);
  if (error == dos::DosError::None) return;
  if (error != dos::DosError::NotSameDevice) {
    dos::Fail(error, "renaming", std::string(WorkFile) + " to " + std::string(message_file));
  }
  const std::string beside = DirectoryPart(message_file) + std::string(WorkFile);
  CopyFileSynced(WorkFile, beside);
  if (const dos::DosError replace_error = dos::TryReplace(beside, message_file); replace_error != dos::DosError::None) {
    (void)dos::TryDelete(beside);
    dos::Fail(replace_error, "renaming", beside + " to " + std::string(message_file));
  }
  dos::Delete(WorkFile);
}

// Builds the new message file in the open work file and puts it in place.
// False when the block is not there (the work file is deleted then).
bool BuildAndInstall(dos::TextFile& messages, dos::TextFile& dump, dos::TextFile& work,
                     std::string_view message_file, std::string_view name) {
  const bool found = CopyWithNewBlock(messages, dump, work, name);
  messages.Close();
  dump.Close();
  if (!found) {
    work.Close();
    dos::Delete(WorkFile);
    return false;
  }
  work.Sync();
  work.Close();
  InstallWorkFile(message_file);
  return true;
}

}  // namespace

std::string DirectoryPart(std::string_view dos_name) {
  const auto end = dos_name.find_last_of("\\/:");
  if (end == std::string_view::npos) return {};
  return std::string(dos_name.substr(0, end + 1));
}

ExtractResult ExtractBlock(std::string_view message_file, std::string_view name) {
  dos::TextFile messages;
  messages.OpenRead(message_file);
  if (IsSameFile(message_file, DumpFile)) return ExtractResult::SameFile;
  dos::TextFile dump;
  dump.Create(DumpFile);
  const bool found = CopyBlockText(messages, dump, name);
  messages.Close();
  dump.Close();
  return found ? ExtractResult::Extracted : ExtractResult::NotFound;
}

ImportResult ImportBlock(std::string_view message_file, std::string_view name) {
  dos::TextFile messages;
  messages.OpenRead(message_file);
  // Creating the work file would empty a message file of that name.
  if (IsSameFile(message_file, DumpFile) || IsSameFile(message_file, WorkFile)) return ImportResult::SameFile;
  dos::TextFile dump;
  dump.OpenRead(DumpFile);
  dos::TextFile work;
  work.Create(WorkFile);
  // A stop (a failed step, Ctrl-C, SIGTERM) leaves no work file behind; the
  // message file is unchanged up to the one step that replaces it.
  console::WorkFileGuard guard(WorkFile);
  const bool found = BuildAndInstall(messages, dump, work, message_file, name);
  guard.Keep();
  if (!found) return ImportResult::NotFound;
  return ImportResult::Replaced;
}

}  // namespace msgblock
