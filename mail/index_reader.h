// Reads a board's index records by number through a block of whole records,
// so that the backward sizing walk and the forward passes of a pack read the
// index in large pieces while holding only one fixed-size block in memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dos/file.h"
#include "mail/message_base.h"

namespace mail {

class IndexReader {
 public:
  // `index_file` is open with record size 248.
  explicit IndexReader(dos::RecordFile& index_file);

  std::int64_t Count() const { return count_; }
  // The bytes of record n (0 <= n < Count()); valid until the next call.
  std::span<const std::uint8_t> Bytes(std::int64_t n);
  std::uint16_t Flags(std::int64_t n);
  MessageIndexRecord Record(std::int64_t n);

 private:
  // 124 KB: larger than a file's buffer window, so a block goes from the
  // host straight into block_.
  static constexpr std::int64_t BlockRecords = 512;

  dos::RecordFile& file_;
  std::int64_t count_;
  std::int64_t block_first_ = -1;
  std::vector<std::uint8_t> block_;
};

}  // namespace mail
