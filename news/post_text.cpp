#include "news/post_text.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "console/cp437.h"
#include "mail/text.h"

namespace news {

namespace {

constexpr char Unknown = '?';
constexpr std::size_t TabStop = 8;

// The CP437 bytes of printable glyphs by Unicode code point, sorted for a
// binary search: the screen table read backwards. The glyphs of the control
// bytes 0x00-0x1F and 0x7F are left out: a ☺ typed in a newsreader must not
// become a control byte (Ctrl-C starts a colour code) in the board.
struct GlyphTable {
  std::array<std::pair<char32_t, std::uint8_t>, 128> high{};

  GlyphTable() {
    for (int ch = 0x80; ch <= 0xFF; ++ch) {
      const auto byte = static_cast<std::uint8_t>(ch);
      high[static_cast<std::size_t>(ch - 0x80)] = {console::Cp437ToUnicode(byte), byte};
    }
    std::sort(high.begin(), high.end());
  }

  std::optional<std::uint8_t> Find(char32_t code) const {
    if (code >= 0x20 && code < 0x7F) return static_cast<std::uint8_t>(code);
    const auto* const found = std::lower_bound(high.begin(), high.end(), std::pair<char32_t, std::uint8_t>{code, 0});
    if (found == high.end() || found->first != code) return std::nullopt;
    return found->second;
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

bool IsValidUtf8(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE;
}

// Calls `take` for each character of the text, an invalid UTF-8 byte as
// U+FFFD (which CP437 lacks). A letter and the combining accents after it
// are composed into one character where Unicode has one, a pair at a time:
// what NFC does for every letter CP437 holds, without the reordering of
// long runs of accents, which costs time growing with the square of the
// run.
template <typename Take>
void ForEachCharacter(std::string_view text, PostCharset charset, Take take) {
  if (charset == PostCharset::Latin1) {
    for (char c : text) take(char32_t(static_cast<unsigned char>(c)));
    return;
  }
  std::optional<gunichar> pending;
  for (std::size_t at = 0; at < text.size();) {
    gunichar code = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) {
      code = 0xFFFD;
      ++at;
    } else {
      at += static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
    }
    gunichar composed = 0;
    if (pending && g_unichar_combining_class(code) != 0 && g_unichar_compose(*pending, code, &composed) != FALSE) {
      pending = composed;
      continue;
    }
    if (pending) take(char32_t(*pending));
    pending = code;
  }
  if (pending) take(char32_t(*pending));
}

std::size_t QuoteDepth(std::string_view line) {
  std::size_t depth = 0;
  while (depth < line.size() && line[depth] == '>') ++depth;
  return depth;
}

}  // namespace

std::optional<PostCharset> PostCharsetNamed(std::string_view name) {
  const std::string upper = mail::UpperCase(name);
  if (upper.empty() || upper == "US-ASCII" || upper == "ASCII" || upper == "ANSI_X3.4-1968") return PostCharset::UsAscii;
  if (upper == "UTF-8" || upper == "UTF8") return PostCharset::Utf8;
  if (upper == "ISO-8859-1" || upper == "ISO8859-1" || upper == "ISO_8859-1" || upper == "LATIN1" || upper == "L1") {
    return PostCharset::Latin1;
  }
  return std::nullopt;
}

std::optional<PostCharset> BodyCharset(PostCharset labelled, std::string_view body) {
  if (labelled == PostCharset::Latin1) return labelled;
  const bool valid = IsValidUtf8(body);
  if (labelled == PostCharset::Utf8) return valid ? std::optional(labelled) : std::nullopt;
  return valid ? PostCharset::Utf8 : PostCharset::Latin1;
}

std::vector<std::string> SplitPostLines(std::string_view body) {
  std::vector<std::string> lines;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> UnflowLines(const std::vector<std::string>& lines, bool delete_space) {
  std::vector<std::string> joined;
  bool open = false;  // the last joined line goes on in the next line
  std::size_t open_depth = 0;
  for (const std::string& raw : lines) {
    const std::size_t depth = QuoteDepth(raw);
    std::string_view text = std::string_view(raw).substr(depth);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);  // a stuffed blank
    // The signature separator is never flowed, nor joined to a paragraph.
    const bool separator = text == "-- ";
    const bool flowed = !text.empty() && text.back() == ' ' && !separator;
    if (flowed && delete_space) text.remove_suffix(1);
    if (open && depth == open_depth && !separator) {
      joined.back().append(text);
    } else {
      std::string line(depth, '>');
      if (depth > 0 && !text.empty()) line += ' ';
      line.append(text);
      joined.push_back(std::move(line));
    }
    open = flowed;
    open_depth = depth;
  }
  return joined;
}

std::string BodyLineToCp437(std::string_view line, PostCharset charset) {
  std::string out;
  out.reserve(line.size());
  ForEachCharacter(line, charset, [&](char32_t code) {
    if (code == '\t') {
      out.append(TabStop - out.size() % TabStop, ' ');
    } else if (IsControl(code)) {
      out += Unknown;
    } else {
      out += static_cast<char>(Glyphs().Find(code).value_or(Unknown));
    }
  });
  return out;
}

std::string HeaderTextToCp437(std::string_view utf8) {
  std::string out;
  ForEachCharacter(utf8, PostCharset::Utf8, [&](char32_t code) {
    if (code == '\t') {
      out += ' ';
    } else if (!IsControl(code)) {
      out += static_cast<char>(Glyphs().Find(code).value_or(Unknown));
    }
  });
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace news
