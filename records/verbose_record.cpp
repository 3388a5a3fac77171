#include "records/verbose_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t TextWidth = 80;
constexpr std::size_t TextOffset(std::size_t k) { return StringFieldSize(TextWidth) * k; }

static_assert(TextOffset(4) + 486 == VerboseRecord::Size);

}  // namespace

VerboseRecord VerboseRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "VERBOSE.DAT record");
  VerboseRecord verbose;
  std::copy(bytes.begin(), bytes.end(), verbose.Image.begin());
  for (std::size_t k = 0; k < verbose.Texts.size(); ++k) {
    verbose.Texts[k] = GetString(bytes, TextOffset(k), TextWidth);
  }
  return verbose;
}

std::array<std::uint8_t, VerboseRecord::Size> VerboseRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  for (std::size_t k = 0; k < Texts.size(); ++k) UpdateString(bytes, TextOffset(k), TextWidth, Texts[k]);
  return bytes;
}

VerboseRecord DefaultVerboseRecord() { return VerboseRecord{}; }

}  // namespace records
