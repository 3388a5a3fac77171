#include "mail/message_base.h"

#include <array>
#include <cstring>
#include <vector>

#include <stdexcept>

#include "dos/filesystem.h"
#include "mail/message_codec.h"

namespace mail {

namespace {

constexpr std::uint8_t LineMarker = 0xFF;

// True when a pack stopped between its two renames: the index work file is
// there without the text work file, and its last message ends exactly at the
// end of the (already replaced) text file. Then the new index belongs to the
// text file that is in place.
bool IsHalfReplaced(const BoardBase& base, const std::string& index_work,
                    const std::string& text_work) {
  if (!dos::GetAttributes(index_work).has_value() || dos::GetAttributes(text_work).has_value())
    return false;
  dos::RecordFile work;
  if (work.TryOpen(index_work, MessageIndexRecord::Size, dos::Access::Read) != dos::DosError::None)
    return false;
  std::int64_t end_of_text = 0;
  if (work.Size() > 0) {
    const MessageIndexRecord last = ReadIndexRecord(work, work.Size() - 1);
    end_of_text = std::int64_t{last.TextOffset} + last.TextLength;
  }
  work.Close();
  dos::RecordFile text;
  if (text.TryOpen(base.TextName, 1, dos::Access::Read) != dos::DosError::None) return false;
  const std::int64_t text_size = text.SizeBytes();
  text.Close();
  return end_of_text == text_size;
}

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

BoardWorkNames WorkNames(const BoardBase& base) {
  const std::string stem = base.IndexName.substr(0, base.IndexName.size() - 4);
  return {stem + ".ID$", stem + ".MT$"};
}

bool IsValidBaseName(std::string_view base_name) {
  if (base_name.empty() || base_name.size() > 8 || base_name.find("..") != std::string_view::npos) return false;
  for (char c : base_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

BoardBase BoardNames(std::string_view message_path, std::string_view base_name) {
  const std::string stem = std::string(message_path) + UpperCase(base_name);
  return {stem + ".IDX", stem + ".MTX", -1};
}

bool FinishInterruptedPack(const BoardBase& base) {
  const BoardWorkNames work = WorkNames(base);
  if (!IsHalfReplaced(base, work.IndexName, work.TextName)) return false;
  dos::Replace(work.IndexName, base.IndexName);
  return true;
}

std::optional<std::string> MissingHalf(const BoardBase& base) {
  const bool has_index = dos::Exists(base.IndexName);
  if (has_index == dos::Exists(base.TextName)) return std::nullopt;
  const std::string& present = has_index ? base.IndexName : base.TextName;
  dos::RecordFile file;
  // One that cannot be read is left for the open to report.
  if (file.TryOpen(present, 1, dos::Access::Read) != dos::DosError::None) return std::nullopt;
  const bool empty = file.SizeBytes() == 0;
  file.Close();
  if (empty) return std::nullopt;
  return has_index ? base.TextName : base.IndexName;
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
  if (line.size() > MaxText) line = line.substr(0, MaxText);
  std::array<std::uint8_t, MaxText + 2> record;  // only the bytes written are filled
  record[0] = LineMarker;
  record[1] = static_cast<std::uint8_t>(line.size());
  std::memcpy(record.data() + 2, line.data(), line.size());
  text_file.Write(std::span<const std::uint8_t>(record.data(), line.size() + 2));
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
