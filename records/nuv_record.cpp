#include "records/nuv_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t NameOffset = 0;
constexpr std::size_t NameWidth = 40;

// The name, four 16-bit numbers and two string[160] texts.
static_assert(StringFieldSize(NameWidth) + 4 * 2 + 2 * StringFieldSize(160) == NuvRecord::Size);

}  // namespace

NuvRecord NuvRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "NUV.DAT record");
  NuvRecord nuv;
  std::copy(bytes.begin(), bytes.end(), nuv.Image.begin());
  nuv.Name = GetString(bytes, NameOffset, NameWidth);
  return nuv;
}

std::array<std::uint8_t, NuvRecord::Size> NuvRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, NameOffset, NameWidth, Name);
  return bytes;
}

NuvRecord DefaultNuvRecord() {
  NuvRecord nuv;
  PutString(nuv.Image, NameOffset, NameWidth, "<< No User >>");
  return NuvRecord::Decode(nuv.Image);
}

}  // namespace records
