// Reads the output of "tmux capture-pane -e -p" on standard input and
// prints each row as three lines, so that a test script can compare the
// characters and colours of a real terminal with literal expected rows:
//   T<row>:<the row's characters, UTF-8>
//   F<row>:<one hex digit a cell: its PC foreground colour>
//   B<row>:<one digit a cell: its PC background colour>
// The terminal's default colours count as light grey (7) on black (0).
#include <array>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// PC colour of each ANSI colour 0-7 (ANSI 1 is red, PC 4).
constexpr std::array<int, 8> PcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  int foreground = 7;
  int background = 0;
};

void ApplyParameter(const std::vector<int>& parameters, std::size_t& index, Pen& pen) {
  const int value = parameters[index];
  if (value == 0) pen = Pen{};
  if (value >= 30 && value <= 37) pen.foreground = PcOfAnsi[value - 30];
  if (value >= 90 && value <= 97) pen.foreground = 8 + PcOfAnsi[value - 90];
  if (value == 39) pen.foreground = 7;
  if (value >= 40 && value <= 47) pen.background = PcOfAnsi[value - 40];
  if (value >= 100 && value <= 107) pen.background = 8 + PcOfAnsi[value - 100];
  if (value == 49) pen.background = 0;
  if ((value == 38 || value == 48) && index + 2 < parameters.size() && parameters[index + 1] == 5) {
    const int colour = parameters[index + 2];
    const int pc = colour < 8 ? PcOfAnsi[colour] : colour < 16 ? 8 + PcOfAnsi[colour - 8] : 7;
    (value == 38 ? pen.foreground : pen.background) = pc;
    index += 2;
  }
}

// Applies the SGR sequence starting at text[at] (ESC); returns its length.
std::size_t ApplySgr(const std::string& text, std::size_t at, Pen& pen) {
  std::size_t end = at + 2;
  while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
  if (end >= text.size() || text[end] != 'm') return end - at + 1;
  std::vector<int> parameters{0};
  for (std::size_t i = at + 2; i < end; ++i) {
    if (text[i] == ';') {
      parameters.push_back(0);
    } else {
      parameters.back() = parameters.back() * 10 + (text[i] - '0');
    }
  }
  for (std::size_t index = 0; index < parameters.size(); ++index) ApplyParameter(parameters, index, pen);
  return end - at + 1;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

int main() {
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  Pen pen;
  int row = 1;
  std::string chars, foregrounds, backgrounds;
  const auto end_row = [&] {
    std::cout << 'T' << row << ':' << chars << "\nF" << row << ':' << foregrounds << "\nB" << row << ':'
              << backgrounds << '\n';
    chars.clear();
    foregrounds.clear();
    backgrounds.clear();
    ++row;
  };
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
      at += ApplySgr(text, at, pen);
    } else if (text[at] == '\n') {
      end_row();
      ++at;
    } else {
      const std::size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
      chars += text.substr(at, length);
      foregrounds += "0123456789abcdef"[pen.foreground & 15];
      backgrounds += static_cast<char>('0' + (pen.background & 15) % 10);
      at += length;
    }
  }
  if (!chars.empty()) end_row();
  return 0;
}
