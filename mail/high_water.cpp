#include "mail/high_water.h"

#include <array>

#include "dos/file.h"
#include "mail/message_dir.h"
#include "records/codec.h"

namespace mail {

namespace {

constexpr std::size_t WordSize = 2;

std::string MarkName(std::string_view dir) {
  std::string name(dir);
  name.append(HighWaterName);
  return name;
}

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

// Opens the mark file for reading and writing, creating it when it does not
// exist; returns whether it was created.
bool OpenOrCreate(dos::RecordFile& file, const std::string& name) {
  const dos::DosError error = file.TryOpen(name, WordSize, dos::Access::ReadWrite);
  if (error == dos::DosError::None) return false;
  if (error != dos::DosError::FileNotFound) dos::Fail(error, "opening", name);
  file.Create(name, WordSize);
  return true;
}

}  // namespace

void SetHighWaterFromFiles(std::string_view dir) { SetHighWaterFromFiles(dir, ListMessageFiles(dir)); }

void SetHighWaterFromFiles(std::string_view dir, const std::vector<MessageFile>& files) {
  std::uint16_t highest = 0;
  for (const MessageFile& file : files) {
    if (file.Number >= 0 && static_cast<std::uint16_t>(file.Number) > highest) {
      highest = static_cast<std::uint16_t>(file.Number);
    }
  }
  if (highest == 0) highest = 1;
  dos::RecordFile mark;
  OpenOrCreate(mark, MarkName(dir));
  WriteWord(mark, highest);
  mark.Close();
}

std::uint16_t ReadHighWater(std::string_view dir) {
  dos::RecordFile mark;
  if (OpenOrCreate(mark, MarkName(dir))) {
    WriteWord(mark, 1);
    mark.Close();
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
  file_.Open(MarkName(dir), WordSize, dos::Access::ReadWrite);
  value_ = ReadWord(file_);
}

std::uint16_t HighWaterCounter::Next() {
  value_ = static_cast<std::uint16_t>(value_ + 1);
  WriteWord(file_, value_);
  file_.Flush();
  return value_;
}

void HighWaterCounter::Close() { file_.Close(); }

void StoreHighWater(std::string_view dir, std::uint16_t value) {
  dos::RecordFile mark;
  mark.Open(MarkName(dir), WordSize, dos::Access::ReadWrite);
  WriteWord(mark, value);
  mark.Close();
}

}  // namespace mail
