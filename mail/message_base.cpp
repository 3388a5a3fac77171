#include "mail/message_base.h"

#include <array>
#include <vector>

#include <stdexcept>

#include "dos/filesystem.h"
#include "mail/message_codec.h"

namespace mail {

namespace {

constexpr std::uint8_t LineMarker = 0xFF;

// Opens the file and closes it again, creating it empty when it is missing;
// returns its record count.
std::int64_t EnsureFile(const std::string& name, std::size_t record_size) {
  dos::RecordFile file;
  const dos::DosError opened = file.TryOpen(name, record_size);
  if (opened == dos::DosError::FileNotFound) {
    file.Create(name, record_size);
  } else if (opened != dos::DosError::None) {
    dos::Fail(opened, "opening", name);
  }
  const std::int64_t records = file.Size();
  file.Close();
  return records;
}

}  // namespace

MessageIndexRecord MessageIndexRecord::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != Size) throw std::invalid_argument("MessageIndexRecord needs 248 bytes");
  return detail::DecodeIndexRecord(bytes);
}

std::array<std::uint8_t, MessageIndexRecord::Size> MessageIndexRecord::Encode() const {
  return detail::EncodeIndexRecord(*this);
}

BoardWorkNames WorkNames(const BoardBase& base) { return board::PackWorkNames(base); }

BoardBase BoardNames(std::string_view message_path, std::string_view base_name) {
  BoardBase base;
  static_cast<board::BaseFiles&>(base) = board::BaseNames(message_path, base_name);
  return base;
}

BoardBase OpenBoardBase(std::string_view message_path, std::string_view base_name) {
  BoardBase base = BoardNames(message_path, base_name);
  // Never a file outside MessagePath, never half a base completed.
  if (!IsValidBaseName(base_name)) dos::Fail(dos::DosError::PathNotFound, "opening", base.IndexName);
  FinishInterruptedPack(base);
  if (const std::optional<std::string> missing = MissingHalf(base)) {
    dos::Fail(dos::DosError::FileNotFound, "opening", *missing);
  }
  base.LastIndex = static_cast<std::int32_t>(EnsureFile(base.IndexName, MessageIndexRecord::Size) - 1);
  EnsureFile(base.TextName, 1);
  return base;
}

std::size_t AppendTextLineRecord(dos::RecordFile& text_file, std::vector<std::uint8_t>& records) {
  const std::int64_t offset = text_file.Position();
  std::uint8_t head[1] = {0};
  text_file.Read(head);
  if (head[0] != LineMarker) {
    // A damaged text file: stop before anything is written from it.
    dos::Fail(dos::DosError::DiskReadError, "reading",
              text_file.DosName() + " at byte " + IntToText(offset), text_file.HostPath());
  }
  text_file.Read(head);
  const std::size_t start = records.size();
  records.resize(start + 2 + head[0]);
  records[start] = LineMarker;
  records[start + 1] = head[0];
  if (head[0] != 0) text_file.Read(std::span<std::uint8_t>(records).subspan(start + 2));
  return std::size_t{head[0]};
}

std::string ReadTextLine(dos::RecordFile& text_file) {
  std::vector<std::uint8_t> record;
  AppendTextLineRecord(text_file, record);
  return std::string(record.begin() + 2, record.end());
}

void WriteTextLine(dos::RecordFile& text_file, std::string_view line) {
  std::vector<std::uint8_t> record;
  record.reserve(MaxText + 2);
  PutTextLine(record, line);
  text_file.Write(record);
}

void PutTextLine(std::vector<std::uint8_t>& records, std::string_view line) {
  if (line.size() > MaxText) line = line.substr(0, MaxText);
  records.push_back(LineMarker);
  records.push_back(static_cast<std::uint8_t>(line.size()));
  records.insert(records.end(), line.begin(), line.end());
}

void ClearIndexRecord(MessageIndexRecord& record) { record = MessageIndexRecord{}; }

void SetFlag(std::uint16_t& flags, std::uint16_t bit) { flags = static_cast<std::uint16_t>(flags | bit); }

bool TestFlag(std::uint16_t flags, std::uint16_t bit) { return (flags & bit) != 0; }

MessageIndexRecord ReadIndexRecord(dos::RecordFile& index_file, std::int64_t record) {
  std::array<std::uint8_t, MessageIndexRecord::Size> bytes{};
  index_file.Seek(record);
  index_file.Read(bytes);
  return MessageIndexRecord::Decode(bytes);
}

void WriteIndexRecord(dos::RecordFile& index_file, std::int64_t record,
                      const MessageIndexRecord& value) {
  const auto bytes = value.Encode();
  index_file.Seek(record);
  index_file.Write(bytes);
}

}  // namespace mail
