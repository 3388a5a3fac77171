#include "board/mark.h"

#include <array>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/whole_file.h"
#include "records/codec.h"

namespace board {

namespace {

constexpr std::size_t WordSize = 2;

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
  const dos::Refusal refusal = MarkRefusal(dir);
  std::string name = MarkName(dir);
  if (refusal != dos::Refusal::None) name += " (" + std::string(dos::RefusalText(refusal)) + ")";
  dos::Fail(error, "opening", name);
}

// Opens the existing mark file for reading and writing, never through a
// link; false when there is none.
bool OpenExisting(dos::RecordFile& file, std::string_view dir) {
  if (MarkRefusal(dir) != dos::Refusal::None) FailOpening(dir, dos::DosError::AccessDenied);
  const dos::DosError error = file.TryOpen(MarkName(dir), WordSize, dos::Access::ReadWrite, dos::Links::Refuse);
  if (error == dos::DosError::FileNotFound) return false;
  if (error != dos::DosError::None) FailOpening(dir, error);
  return true;
}

}  // namespace

MarkState InspectMark(std::string_view dir) {
  MarkState state;
  if (const std::optional<dos::DirEntry> found = dos::EntryOf(MarkName(dir))) {
    const dos::DirEntry& entry = *found;
    state.Size = entry.size;
    if (entry.kind == dos::EntryKind::Link) {
      state.Condition = MarkCondition::SymbolicLink;
    } else if (entry.kind != dos::EntryKind::File) {
      state.Condition = MarkCondition::NotAFile;
    } else if (entry.links > 1) {
      state.Condition = MarkCondition::HardLink;
    } else if (entry.size != static_cast<std::int64_t>(WordSize)) {
      state.Condition = MarkCondition::Damaged;
    } else {
      state.Condition = MarkCondition::Sound;
      dos::RecordFile file;
      if (file.TryOpen(MarkName(dir), WordSize, dos::Access::Read, dos::Links::Refuse) == dos::DosError::None) {
        state.Value = ReadWord(file);
        file.Close();
      } else {
        state.Condition = MarkCondition::NotAFile;  // replaced since the listing, or unreadable
      }
    }
  }
  return state;
}

dos::Refusal RefusalOf(MarkCondition condition) {
  switch (condition) {
    case MarkCondition::SymbolicLink: return dos::Refusal::SymbolicLink;
    case MarkCondition::HardLink: return dos::Refusal::HardLink;
    case MarkCondition::NotAFile: return dos::Refusal::NotPlainFile;
    default: return dos::Refusal::None;
  }
}

dos::Refusal MarkRefusal(std::string_view dir) { return dos::InPlaceRefusal(MarkName(dir), dos::Links::Refuse); }

std::string RefusedFileCell(std::string_view file_name, dos::Refusal refusal) {
  switch (refusal) {
    case dos::Refusal::SymbolicLink:
    case dos::Refusal::LinkLeadsOut: return std::string(file_name) + " is a link";
    case dos::Refusal::HardLink: return std::string(file_name) + " is a hard link";
    case dos::Refusal::NotPlainFile:
    case dos::Refusal::None: break;
  }
  return std::string(file_name) + " not a file";
}

std::uint16_t HighestMessageNumber(const std::vector<MessageFile>& files) {
  std::uint16_t highest = 0;
  for (const MessageFile& file : files) highest = std::max(highest, file.Number);
  return highest == 0 ? 1 : highest;
}

bool IsStale(std::uint16_t mark, const std::vector<MessageFile>& files) {
  bool numbered = false;
  for (const MessageFile& file : files) {
    if (file.Number == 0) continue;
    if (file.Number >= mark) return false;
    numbered = true;
  }
  return numbered;
}

MarkTrust TrustOf(const MarkState& mark, const std::vector<MessageFile>& files) {
  if (mark.Condition == MarkCondition::Damaged) return MarkTrust::Damaged;
  if (mark.Condition == MarkCondition::Sound && IsStale(mark.Value, files)) return MarkTrust::Stale;
  return MarkTrust::Trusted;
}

std::string_view TrustName(MarkTrust trust) {
  switch (trust) {
    case MarkTrust::Damaged: return "damaged";
    case MarkTrust::Stale: return "stale";
    default: return {};
  }
}

void WriteSoundMark(std::string_view dir, std::uint16_t value) {
  std::array<std::uint8_t, WordSize> bytes{};
  records::PutU16(bytes, 0, value);
  dos::WriteWhole(MarkName(dir), bytes);
}

bool RemoveStrayMarkWork(std::string_view dir) {
  const std::string work = InDir(dir, MarkWorkName);
  if (!dos::GetAttributes(work).has_value()) return false;
  (void)dos::TrySetAttributes(work, 0);
  return dos::TryDelete(work) == dos::DosError::None;
}

void SetHighWaterFromFiles(std::string_view dir) { SetHighWaterFromFiles(dir, ListMessageFiles(dir)); }

void SetHighWaterFromFiles(std::string_view dir, const std::vector<MessageFile>& files) {
  const std::uint16_t highest = HighestMessageNumber(files);
  if (InspectMark(dir).Condition == MarkCondition::Damaged) return WriteSoundMark(dir, highest);
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) return WriteSoundMark(dir, highest);
  WriteWord(mark, highest);
  mark.Close();
}

std::uint16_t ReadHighWater(std::string_view dir) {
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) {
    WriteSoundMark(dir, 1);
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
  if (MarkRefusal(dir) != dos::Refusal::None) return dos::DosError::AccessDenied;
  const dos::DosError error = file_.TryOpen(MarkName(dir), WordSize, dos::Access::ReadWrite, dos::Links::Refuse);
  if (error == dos::DosError::AccessDenied && MarkRefusal(dir) != dos::Refusal::None) return error;
  if (error == dos::DosError::FileNotFound) {
    WriteSoundMark(dir, 1);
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

void HighWaterCounter::Sync() { file_.Sync(); }

void HighWaterCounter::Close() { file_.Close(); }

void StoreHighWater(std::string_view dir, std::uint16_t value) {
  dos::RecordFile mark;
  if (!OpenExisting(mark, dir)) dos::Fail(dos::DosError::FileNotFound, "opening", MarkName(dir));
  WriteWord(mark, value);
  mark.Close();
}

}  // namespace board
