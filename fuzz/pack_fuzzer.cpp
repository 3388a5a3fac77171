// PACK on an arbitrary board: byte 0 is MaxMessages, byte 1 the number of
// index records (0..15), then their 248-byte records, then the text file.
// Packing must either stop with a run-time error and leave the board as it
// was, or leave records whose texts follow one another without a gap and
// fill the text file exactly.
#include <cstdint>

#include "console/testing.h"
#include "dos/error.h"
#include "fuzz/message_base_input.h"
#include "mail/pack.h"

namespace {

using fuzz::Bytes;
using fuzz::Check;
using fuzz::Read;

std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

void CheckPacked(const Bytes& index, const Bytes& text) {
  Check(index.size() % 248 == 0);
  std::uint64_t next = 0;
  for (std::size_t at = 0; at < index.size(); at += 248) {
    Check(Get32(index, at) == next);
    next += Get32(index, at + 4);
  }
  Check(next == text.size());
  for (std::size_t at = 0; at < text.size(); at += std::size_t{text[at + 1]} + 2) {
    Check(text[at] == 0xFF && at + 1 < text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto base = fuzz::PlaceMessageBase(data, size, "pack-fuzz", false);
  if (!base) return 0;
  const std::string& dir = base->dir;
  console::testing::UseModelOnly();
  try {
    mail::PackBoard(dir, "fuzz", base->max_messages);
  } catch (const dos::RuntimeError&) {
    Check(Read(dir + "fuzz.idx") == base->index && Read(dir + "fuzz.mtx") == base->text);
    return 0;
  }
  const Bytes packed_index = Read(dir + "fuzz.idx");
  const Bytes packed_text = Read(dir + "fuzz.mtx");
  if (packed_index != base->index || packed_text != base->text) CheckPacked(packed_index, packed_text);
  return 0;
}
