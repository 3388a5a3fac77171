// Terminal escape sequences as PC extended keys.
#include <array>
#include <cctype>
#include <string>

#include "console/keyboard.h"

namespace console {

namespace {

using Status = EscapeParse::Status;

// The key of a final letter of "ESC [" or "ESC O" sequences; 0 when none.
std::uint8_t LetterKey(char letter) {
  switch (letter) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': return scan::F1;
    case 'Q': return scan::F1 + 1;
    case 'R': return scan::F1 + 2;
    case 'S': return scan::F1 + 3;
    default: return 0;
  }
}

// The key of "ESC [ n ~"; 0 when none.
std::uint8_t TildeKey(int number) {
  struct Entry {
    int number;
    std::uint8_t key;
  };
  static constexpr std::array<Entry, 22> Table = {{
      {1, scan::Home}, {2, scan::Insert}, {3, scan::Delete}, {4, scan::End}, {5, scan::PageUp},
      {6, scan::PageDown}, {7, scan::Home}, {8, scan::End}, {11, 59}, {12, 60}, {13, 61},
      {14, 62}, {15, 63}, {17, 64}, {18, 65}, {19, 66}, {20, 67}, {21, 68}, {23, scan::F11},
      {24, scan::F12}, {25, 0}, {26, 0},
  }};
  for (const Entry& entry : Table) {
    if (entry.number == number) return entry.key;
  }
  return 0;
}

EscapeParse Done(std::uint8_t key, std::size_t consumed) {
  EscapeParse parse{Status::Complete, {}, consumed};
  if (key != 0) parse.keys = {0, key};
  return parse;
}

EscapeParse ParseCsi(std::string_view input) {
  // input starts after "ESC [". Linux console F1-F5: "ESC [ [ A".."E".
  if (!input.empty() && input[0] == '[') {
    if (input.size() < 2) return {};
    const char letter = input[1];
    return Done(letter >= 'A' && letter <= 'E' ? static_cast<std::uint8_t>(scan::F1 + letter - 'A') : 0, 4);
  }
  std::size_t index = 0;
  int first_number = 0;
  bool in_first = true;
  while (index < input.size()) {
    const char ch = input[index];
    if (ch >= 0x40 && ch <= 0x7E) {
      const std::uint8_t key = ch == '~' ? TildeKey(first_number) : LetterKey(ch);
      return Done(key, index + 3);
    }
    if (std::isdigit(static_cast<unsigned char>(ch)) != 0 && in_first) {
      first_number = first_number * 10 + (ch - '0');
      if (first_number > 999) first_number = 999;
    } else if (ch == ';') {
      in_first = false;
    } else if (ch < 0x20 || ch > 0x3F) {
      return Done(0, index + 2);  // not a sequence: drop what was read
    }
    ++index;
  }
  return {};
}

}  // namespace

EscapeParse ParseEscape(std::string_view input) {
  if (input.size() < 2) return {};
  const char introducer = input[1];
  if (introducer == '[') return ParseCsi(input.substr(2));
  if (introducer == 'O') {
    if (input.size() < 3) return {};
    return Done(LetterKey(input[2]), 3);
  }
  // ESC followed by an ordinary key: Esc was pressed on its own.
  return EscapeParse{Status::Complete, {27}, 1};
}

std::optional<std::uint8_t> LineEndFolder::Take(std::uint8_t byte) {
  const bool pair = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (pair) return std::nullopt;
  if (byte == '\n') return 13;
  return byte;
}

}  // namespace console
