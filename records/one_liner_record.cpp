#include "records/one_liner_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t LineWidth = 255;
constexpr std::size_t LineOffset(std::size_t i) { return StringFieldSize(LineWidth) * i; }

static_assert(LineOffset(16) == OneLinerRecord::Size);

}  // namespace

OneLinerRecord OneLinerRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "ONELINER.DAT record");
  OneLinerRecord wall;
  std::copy(bytes.begin(), bytes.end(), wall.Image.begin());
  for (std::size_t i = 0; i < wall.Lines.size(); ++i) wall.Lines[i] = GetString(bytes, LineOffset(i), LineWidth);
  return wall;
}

std::array<std::uint8_t, OneLinerRecord::Size> OneLinerRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  for (std::size_t i = 0; i < Lines.size(); ++i) UpdateString(bytes, LineOffset(i), LineWidth, Lines[i]);
  return bytes;
}

OneLinerRecord DefaultOneLinerRecord() {
  OneLinerRecord wall;
  wall.Lines[0] = "Quillarine - The Wave Of The Future";
  for (std::size_t i = 1; i < wall.Lines.size(); ++i) wall.Lines[i] = "END";
  return OneLinerRecord::Decode(wall.Encode());
}

}  // namespace records
