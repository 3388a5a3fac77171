#include "mail/high_water.h"

#include <array>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "mail/message_dir.h"
#include "records/codec.h"

namespace mail {

namespace {

constexpr std::size_t WordSize = 2;
// The mark is made under this name and then renamed, so that it never
// exists shorter than its word.
constexpr std::string_view WorkName = "HI-WATER.MR$";

std::string InDir(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path.append(name);
  return path;
}

std::string MarkName(std::string_view dir) { return InDir(dir, HighWaterName); }

std::uint16_t ReadWord(dos::RecordFile& file) {
  std::array<std::uint8_t, WordSize> bytes{};
  file.Seek(0);
  file.Read(bytes);
  return records::GetU16(bytes, 0);
}

void WriteWord(dos::RecordFile& file, std::uint16_t value) {
  std::array<std::uint8_t, WordSize> bytes{};
  records::PutU16(bytes, 0, value);
  file.Seek(0);
  file.Write(bytes);
}

// A failed open of the mark; a link or another entry that is no plain file
// is named as such, since the DOS error alone would not tell the sysop.
[[noreturn]] void FailOpening(std::string_view dir, dos::DosError error) {
  const std::string_view refusal = MarkRefusal(dir);
  std::string name = MarkName(dir);
  if (!refusal.empty()) name += " (" + std::string(refusal) + ")";
  dos::Fail(error, "opening", name);
}

// Opens the existing mark file for reading and writing, never through a
// symbolic link; false when there is none.
bool OpenExisting(dos::RecordFile& file, std::string_view dir) {
  const dos::DosError error = file.TryOpen(MarkName(dir), WordSize, dos::Access::ReadWrite, dos::Links::Refuse);
  if (error == dos::DosError::FileNotFound) return false;
  if (error != dos::DosError::None) FailOpening(dir, error);
  return true;
}

// Creates the mark holding `value`: written and synced under the work name,
// then renamed into place. A work file left by an earlier stop (or anything
// else under that name) is removed first; a failure removes it too and is
// reported for the mark, the file the sysop knows.
void CreateWhole(std::string_view dir, std::uint16_t value) {
  const std::string work = InDir(dir, WorkName);
  (void)dos::TryDelete(work);
  try {
    dos::RecordFile file;
    file.Create(work, WordSize, dos::Links::Refuse);
    WriteWord(file, value);
    file.Sync();
    file.Close();
    dos::Replace(work, MarkName(dir));
  } catch (const dos::RuntimeError& e) {
    (void)dos::TryDelete(work);
    dos::Fail(e.Error(), e.Operation(), MarkName(dir));
  }
}

}  // namespace

std::string_view MarkRefusal(std::string_view dir) {
  const std::vector<dos::DirEntry> found =
      dos::FindAll(MarkName(dir), dos::attr::AnyFile | dos::attr::Directory);
  for (const dos::DirEntry& entry : found) {
    if (entry.kind == dos::EntryKind::Link) return "a symbolic link";
    if (entry.kind != dos::EntryKind::File) return "not a plain file";
  }
  return {};
}

std::uint16_t HighestMessageNumber(const std::vector<MessageFile>& files) {
  std::uint16_t highest = 0;
  for (const MessageFile& file : files) {
    if (file.Number >= 0 && static_cast<std::uint16_t>(file.Number) > highest) {
      highest = static_cast<std::uint16_t>(file.Number);
    }
  }
  return highest == 0 ? 1 : highest;
}

void SetHighWaterFromFiles(std::string_view dir) { SetHighWaterFromFiles(dir, ListMessageFiles(dir)); }

void SetHighWaterFromFiles(std::string_view dir, const std::vector<MessageFile>& files) {
  const std::uint16_t highest = HighestMessageNumber(files);
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) return CreateWhole(dir, highest);
  WriteWord(mark, highest);
  mark.Close();
}

std::uint16_t ReadHighWater(std::string_view dir) {
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) {
    CreateWhole(dir, 1);
    return 1;
  }
  const std::uint16_t value = ReadWord(mark);
  mark.Close();
  return value;
}

std::uint16_t NextMessageNumber(std::string_view dir) {
  HighWaterCounter counter(dir);
  const std::uint16_t value = counter.Next();
  counter.Close();
  return value;
}

HighWaterCounter::HighWaterCounter(std::string_view dir) {
  if (!OpenExisting(file_, dir)) dos::Fail(dos::DosError::FileNotFound, "opening", MarkName(dir));
  value_ = ReadWord(file_);
}

dos::DosError HighWaterCounter::TryOpenOrCreate(std::string_view dir) {
  const dos::DosError error = file_.TryOpen(MarkName(dir), WordSize, dos::Access::ReadWrite, dos::Links::Refuse);
  if (error == dos::DosError::AccessDenied && !MarkRefusal(dir).empty()) return error;
  if (error == dos::DosError::FileNotFound) {
    CreateWhole(dir, 1);
    if (!OpenExisting(file_, dir)) dos::Fail(dos::DosError::FileNotFound, "opening", MarkName(dir));
  } else if (error != dos::DosError::None) {
    FailOpening(dir, error);
  }
  value_ = ReadWord(file_);
  return dos::DosError::None;
}

std::uint16_t HighWaterCounter::Next() {
  Store(static_cast<std::uint16_t>(value_ + 1));
  return value_;
}

void HighWaterCounter::Store(std::uint16_t value) {
  value_ = value;
  WriteWord(file_, value_);
  file_.Flush();
}

void HighWaterCounter::Close() { file_.Close(); }

void StoreHighWater(std::string_view dir, std::uint16_t value) {
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) dos::Fail(dos::DosError::FileNotFound, "opening", MarkName(dir));
  WriteWord(mark, value);
  mark.Close();
}

}  // namespace mail
