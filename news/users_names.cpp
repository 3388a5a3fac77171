#include "news/users_names.h"

#include <array>

#include "console/cp437.h"
#include "console/keyboard.h"

namespace news {
namespace {

// ASCII and Latin-1 capitals (but the multiplication sign) to small letters.
char32_t FoldCase(char32_t code) {
  if (code >= U'A' && code <= U'Z') return code + 0x20;
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
  return code;
}

std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char32_t code = console::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    const char32_t folded = FoldCase(code);
    table[byte] = static_cast<std::uint8_t>(byte);
    if (folded != code) table[byte] = console::UnicodeToCp437(folded).value_or(static_cast<std::uint8_t>(byte));
  }
  return table;
}

std::optional<std::string> ConvertUtf8(std::string_view utf8_name, bool fold) {
  std::string converted;
  for (std::size_t at = 0; at < utf8_name.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8_name[at]);
    std::size_t length = lead < 0x80 ? 1 : console::Utf8SequenceLength(lead);
    if (length == 0 || at + length > utf8_name.size()) return std::nullopt;
    const std::optional<char32_t> code =
        length == 1 ? std::optional<char32_t>(lead) : console::DecodeUtf8(utf8_name.substr(at, length));
    // Control characters have no place in a name; CP437 shows them as glyphs,
    // which must not stand in for them.
    if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
    const std::optional<std::uint8_t> byte = console::UnicodeToCp437(fold ? FoldCase(*code) : *code);
    if (!byte) return std::nullopt;
    converted += static_cast<char>(*byte);
    at += length;
  }
  return converted;
}

}  // namespace

std::uint8_t FoldCp437(std::uint8_t byte) {
  static const std::array<std::uint8_t, 256> table = MakeFoldTable();
  return table[byte];
}

std::string FoldedCp437(std::string_view cp437_name) {
  std::string folded(cp437_name);
  for (char& c : folded) c = static_cast<char>(FoldCp437(static_cast<std::uint8_t>(c)));
  return folded;
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) { return ConvertUtf8(utf8, false); }

std::optional<std::string> FoldedCp437FromUtf8(std::string_view utf8_name) { return ConvertUtf8(utf8_name, true); }

bool SameUserName(std::string_view utf8_name, std::string_view cp437_name) {
  if (utf8_name.empty() || cp437_name.empty()) return false;
  const std::optional<std::string> folded = FoldedCp437FromUtf8(utf8_name);
  return folded && *folded == FoldedCp437(cp437_name);
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) console::AppendUtf8Glyph(static_cast<std::uint8_t>(c), utf8);
  return utf8;
}

}  // namespace news
