// Reads a board's index records by number through a block of whole records,
// so that the backward sizing walk and the forward passes of a pack read the
// index in large pieces while holding only one fixed-size block in memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dos/file.h"
#include "mail/message_base.h"
#include "records/codec.h"

namespace mail {

class IndexReader {
 public:
  // `index_file` is open with record size 248.
  explicit IndexReader(dos::RecordFile& index_file);

  std::int64_t Count() const { return count_; }
  // The bytes of record n (0 <= n < Count()); valid until the next call.
  // A record of the block in hand costs no call (a pack asks for each
  // record's flags and bytes in turn).
  std::span<const std::uint8_t> Bytes(std::int64_t n) {
    if (n < block_first_ || n >= block_first_ + block_records_) ReadBlockOf(n);
    const auto at = static_cast<std::size_t>(n - block_first_) * MessageIndexRecord::Size;
    return std::span<const std::uint8_t>(block_.data() + at, MessageIndexRecord::Size);
  }
  std::uint16_t Flags(std::int64_t n) {
    constexpr std::size_t FlagsOffset = 8;
    return records::GetU16(Bytes(n), FlagsOffset);
  }
  MessageIndexRecord Record(std::int64_t n);

 private:
  // 124 KB: larger than a file's buffer window, so a block goes from the
  // host straight into block_.
  static constexpr std::int64_t BlockRecords = 512;

  void ReadBlockOf(std::int64_t n);

  dos::RecordFile& file_;
  std::int64_t count_;
  std::int64_t block_first_ = 0;
  std::int64_t block_records_ = 0;  // in block_, from block_first_ on
  std::vector<std::uint8_t> block_;
};

}  // namespace mail
