#include "mail/index_reader.h"

#include <algorithm>

namespace mail {

IndexReader::IndexReader(dos::RecordFile& index_file)
    : file_(index_file), count_(index_file.Size()), block_(BlockRecords * MessageIndexRecord::Size) {}

void IndexReader::ReadBlockOf(std::int64_t n) {
  const std::int64_t first = n - n % BlockRecords;
  const std::int64_t records = std::min(BlockRecords, count_ - first);
  file_.Seek(first);
  file_.Read(std::span<std::uint8_t>(block_.data(), static_cast<std::size_t>(records) * MessageIndexRecord::Size));
  block_first_ = first;
  block_records_ = records;
}

MessageIndexRecord IndexReader::Record(std::int64_t n) { return MessageIndexRecord::Decode(Bytes(n)); }

}  // namespace mail
