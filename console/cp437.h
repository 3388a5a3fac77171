// Code page 437 as the PC screen shows it, translated to Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace console {

// The Unicode code point of the glyph the PC shows for a CP437 byte; bytes
// 0x00-0x1F and 0x7F are shown as their screen glyphs (☺, ♪, ⌂ ...).
char32_t Cp437ToUnicode(std::uint8_t ch);

// Appends the UTF-8 form of the screen glyph of `ch` to `out`.
void AppendUtf8Glyph(std::uint8_t ch, std::string& out);

// The CP437 byte whose glyph is `code`, if there is one (for typed UTF-8).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code);

}  // namespace console
