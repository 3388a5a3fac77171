#include "records/macro_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t MacroWidth = 240;
constexpr std::size_t MacroOffset(std::size_t k) { return StringFieldSize(MacroWidth) * k; }

static_assert(MacroOffset(4) == MacroRecord::Size);

}  // namespace

MacroRecord MacroRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "MACRO.LST record");
  MacroRecord macro;
  std::copy(bytes.begin(), bytes.end(), macro.Image.begin());
  for (std::size_t k = 0; k < macro.Macros.size(); ++k) {
    macro.Macros[k] = GetString(bytes, MacroOffset(k), MacroWidth);
  }
  return macro;
}

std::array<std::uint8_t, MacroRecord::Size> MacroRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  for (std::size_t k = 0; k < Macros.size(); ++k) UpdateString(bytes, MacroOffset(k), MacroWidth, Macros[k]);
  return bytes;
}

MacroRecord DefaultMacroRecord() { return MacroRecord{}; }

}  // namespace records
