#include "boards/text_form.h"

#include <cctype>
#include <cstdint>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "dos/filesystem.h"

namespace boards {

namespace {

// QUI_CHARSET=cp437 in any letter case, as the other programs read it.
bool RawCp437() {
  std::string charset = dos::GetEnv("QUI_CHARSET").value_or("");
  for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return charset == "cp437";
}

}  // namespace

std::string ShownText(std::string_view cp437) {
  if (RawCp437()) return std::string(cp437);
  std::string shown;
  for (char c : cp437) console::AppendUtf8Glyph(static_cast<std::uint8_t>(c), shown);
  return shown;
}

std::optional<std::string> TypedText(std::string_view typed) {
  if (RawCp437()) return std::string(typed);
  std::string bytes;
  while (!typed.empty()) {
    const auto lead = static_cast<std::uint8_t>(typed.front());
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      typed.remove_prefix(1);
      continue;
    }
    const std::size_t length = console::Utf8SequenceLength(lead);
    if (length == 0 || length > typed.size()) return std::nullopt;
    const std::optional<char32_t> code = console::DecodeUtf8(typed.substr(0, length));
    if (!code) return std::nullopt;
    const std::optional<std::uint8_t> byte = console::UnicodeToCp437(*code);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    typed.remove_prefix(length);
  }
  return bytes;
}

}  // namespace boards
