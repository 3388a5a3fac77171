#include "mail/index_reader.h"

#include <algorithm>

#include "records/codec.h"

namespace mail {

IndexReader::IndexReader(dos::RecordFile& index_file)
    : file_(index_file), count_(index_file.Size()), block_(BlockRecords * MessageIndexRecord::Size) {}

std::span<const std::uint8_t> IndexReader::Bytes(std::int64_t n) {
  const std::int64_t first = n - n % BlockRecords;
  if (first != block_first_) {
    const std::int64_t records = std::min(BlockRecords, count_ - first);
    file_.Seek(first);
    file_.Read(std::span<std::uint8_t>(block_.data(), static_cast<std::size_t>(records) * MessageIndexRecord::Size));
    block_first_ = first;
  }
  const auto at = static_cast<std::size_t>(n - first) * MessageIndexRecord::Size;
  return std::span<const std::uint8_t>(block_.data() + at, MessageIndexRecord::Size);
}

std::uint16_t IndexReader::Flags(std::int64_t n) {
  constexpr std::size_t FlagsOffset = 8;
  return records::GetU16(Bytes(n), FlagsOffset);
}

MessageIndexRecord IndexReader::Record(std::int64_t n) { return MessageIndexRecord::Decode(Bytes(n)); }

}  // namespace mail
