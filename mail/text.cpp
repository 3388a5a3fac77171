#include "mail/text.h"

#include <algorithm>
#include <cstdint>

#include "dos/clock.h"

namespace mail {

namespace {

// What the number scanner found: the value, or the 1-based position of the
// first character it could not use (one past the end when the text ran out).
struct ScanResult {
  std::int32_t value = 0;
  std::size_t fail_position = 0;  // 0 = success
};

ScanResult Failed(std::size_t index) { return {0, index + 1}; }

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Hexadecimal digits from `index`: at most 32 bits, an 8-digit value may
// come out negative.
ScanResult ScanHex(std::string_view text, std::size_t index, bool negative) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; index < text.size(); ++index, ++digits) {
    const int digit = HexDigit(text[index]);
    if (digit < 0) return Failed(index);
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return Failed(index);
  }
  if (digits == 0) return Failed(index);
  auto result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return {negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(result)) : result, 0};
}

// Decimal digits from `index`, within the 32-bit signed range.
ScanResult ScanDecimal(std::string_view text, std::size_t index, bool negative) {
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; index < text.size(); ++index, ++digits) {
    const char ch = text[index];
    if (ch < '0' || ch > '9') return Failed(index);
    value = value * 10 + (ch - '0');
    if (value > limit) return Failed(index);
  }
  if (digits == 0) return Failed(index);
  return {static_cast<std::int32_t>(negative ? -value : value), 0};
}

// The one scanner behind all three number readers: leading spaces, one
// optional sign, then '$' and hexadecimal digits or decimal digits.
ScanResult ScanNumber(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size() && text[index] == ' ') ++index;
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  if (index < text.size() && text[index] == '$') return ScanHex(text, index + 1, negative);
  return ScanDecimal(text, index, negative);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Length of the colour code starting at `index`, or 0 when none does.
std::size_t CodeLength(std::string_view text, std::size_t index, bool with_bars) {
  const std::size_t left = text.size() - index;
  const char ch = text[index];
  if (left >= 2 && ch == '\x03' && static_cast<unsigned char>(text[index + 1]) <= 9) return 2;
  if (left >= 2 && ch == '^' && IsDigit(text[index + 1])) return 2;
  if (with_bars && left >= 3 && ch == '|' && IsDigit(text[index + 1]) && IsDigit(text[index + 2]))
    return 3;
  return 0;
}

// Where `ch` next occurs in `text` at or after `from` (the size when never).
std::size_t NextOf(std::string_view text, char ch, std::size_t from) {
  const std::size_t found = text.find(ch, from);
  return found == std::string_view::npos ? text.size() : found;
}

void AppendWithoutCodes(std::string& result, std::string_view text, bool with_bars) {
  // Runs of text without a code's first character are copied whole. The
  // next place of each such character is searched for on its own (a
  // vectorised search) and again only once the copy has passed it.
  std::size_t control = NextOf(text, '\x03', 0);
  std::size_t caret = NextOf(text, '^', 0);
  std::size_t bar = with_bars ? NextOf(text, '|', 0) : text.size();
  std::size_t index = 0;
  while (index < text.size()) {
    if (control < index) control = NextOf(text, '\x03', index);
    if (caret < index) caret = NextOf(text, '^', index);
    if (bar < index) bar = NextOf(text, '|', index);
    const std::size_t next = std::min({control, caret, bar});
    result.append(text.substr(index, next - index));
    index = next;
    if (index == text.size()) break;
    const std::size_t length = CodeLength(text, index, with_bars);
    if (length > 0) {
      index += length;
    } else {
      result.push_back(text[index++]);
    }
  }
}

std::string StripCodes(std::string_view text, bool with_bars) {
  std::string result;
  result.reserve(text.size());
  AppendWithoutCodes(result, text, with_bars);
  return result;
}

std::array<std::uint8_t, 3> Bytes24(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

std::uint32_t Value24(const PackedStamp& stamp, std::size_t at) {
  return (std::uint32_t{stamp[at]} << 16) | (std::uint32_t{stamp[at + 1]} << 8) | stamp[at + 2];
}

}  // namespace

std::int32_t TextToLong(std::string_view text) { return ScanNumber(text).value; }

std::int16_t TextToInt(std::string_view text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(TextToLong(text) & 0xFFFF));
}

std::int32_t LeadingNumber(std::string_view text) {
  const ScanResult first = ScanNumber(text);
  if (first.fail_position == 0) return first.value;
  const std::string_view cut = text.substr(0, first.fail_position - 1);
  if (cut.empty()) return 0;
  return ScanNumber(cut).value;
}

std::string IntToText(std::int64_t n) { return std::to_string(n); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

std::string PadLeft(std::string_view text, char pad, std::size_t width) {
  if (width > MaxText) width = MaxText;
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), pad) + std::string(text);
}

std::string PadRight(std::string_view text, char pad, std::size_t width) {
  if (width > MaxText) width = MaxText;
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), pad);
  return result;
}

std::string StripColorCodes(std::string_view text) { return StripCodes(text, false); }

void AppendWithoutColorCodes(std::string& out, std::string_view text) { AppendWithoutCodes(out, text, false); }

std::string StripAllColorCodes(std::string_view text) { return StripCodes(text, true); }

DateTimeParts GetDateTime() {
  const dos::DateTime now = dos::Now();
  auto part = [](int value) { return static_cast<std::uint16_t>(value); };
  return {part(now.year),   part(now.month),  part(now.day),       part(now.hour),
          part(now.minute), part(now.second), part(now.hundredths)};
}

std::array<std::uint8_t, 3> PackDate(const DateTimeParts& parts) {
  const auto years = static_cast<std::uint32_t>(static_cast<std::uint16_t>(parts.year - 1800));
  return Bytes24(((years & 0x7FFF) << 9) | ((parts.month & 0x0Fu) << 5) | (parts.day & 0x1Fu));
}

std::array<std::uint8_t, 3> PackTime(const DateTimeParts& parts) {
  return Bytes24(((parts.hour & 0x1Fu) << 19) | ((parts.minute & 0x3Fu) << 13) |
                 ((parts.second & 0x3Fu) << 7) | (parts.hundredths & 0x7Fu));
}

PackedStamp PackStamp(const DateTimeParts& parts) {
  const auto date = PackDate(parts);
  const auto time = PackTime(parts);
  return {date[0], date[1], date[2], time[0], time[1], time[2]};
}

PackedStamp StampNow() { return PackStamp(GetDateTime()); }

DateTimeParts UnpackStamp(const PackedStamp& stamp) {
  const std::uint32_t date = Value24(stamp, 0);
  const std::uint32_t time = Value24(stamp, 3);
  auto part = [](std::uint32_t value) { return static_cast<std::uint16_t>(value); };
  return {part((date >> 9) + 1800),   part((date >> 5) & 0x0F), part(date & 0x1F),
          part(time >> 19),           part((time >> 13) & 0x3F), part((time >> 7) & 0x3F),
          part(time & 0x7F)};
}

}  // namespace mail
