#include "board/base_halves.h"

#include <array>
#include <cstdint>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "records/codec.h"

namespace board {

namespace {

constexpr std::size_t IndexRecordSize = 248;  // TextOffset and TextLength are its first two 32-bit words

// Where the text of the last message of the index file ends; -1 when the
// file cannot be read.
std::int64_t EndOfLastText(const std::string& index_name) {
  dos::RecordFile index;
  if (index.TryOpen(index_name, IndexRecordSize, dos::Access::Read) != dos::DosError::None) return -1;
  std::int64_t end = 0;
  if (index.Size() > 0) {
    std::array<std::uint8_t, IndexRecordSize> record{};
    index.Seek(index.Size() - 1);
    index.Read(record);
    end = std::int64_t{records::GetI32(record, 0)} + records::GetI32(record, 4);
  }
  index.Close();
  return end;
}

}  // namespace

bool IsValidBaseName(std::string_view base_name) {
  if (base_name.empty() || base_name.size() > 8 || base_name.find("..") != std::string_view::npos) return false;
  for (char c : base_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

BaseFiles BaseNames(std::string_view message_path, std::string_view base_name) {
  std::string stem(message_path);
  for (char c : base_name) stem.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return {stem + ".IDX", stem + ".MTX"};
}

BaseFiles PackWorkNames(const BaseFiles& base) {
  const std::string stem = base.IndexName.substr(0, base.IndexName.size() - 4);
  return {stem + ".ID$", stem + ".MT$"};
}

std::optional<std::string> MissingHalf(const BaseFiles& base) {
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

bool IsHalfReplaced(const BaseFiles& base) {
  const BaseFiles work = PackWorkNames(base);
  if (!dos::GetAttributes(work.IndexName).has_value() || dos::GetAttributes(work.TextName).has_value()) return false;
  const std::int64_t end_of_text = EndOfLastText(work.IndexName);
  if (end_of_text < 0) return false;
  dos::RecordFile text;
  if (text.TryOpen(base.TextName, 1, dos::Access::Read) != dos::DosError::None) return false;
  const std::int64_t text_size = text.SizeBytes();
  text.Close();
  return end_of_text == text_size;
}

bool FinishInterruptedPack(const BaseFiles& base) {
  if (!IsHalfReplaced(base)) return false;
  dos::Replace(PackWorkNames(base).IndexName, base.IndexName);
  return true;
}

}  // namespace board
