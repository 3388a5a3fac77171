#include "mail/command_line.h"

#include <string_view>

#include "mail/text.h"

namespace mail {

namespace {

// Board numbers are 16-bit: a larger -O names a board beyond the last one,
// which the board loop reports like any other board that is not there.
constexpr std::int32_t HighestBoard = 32767;

struct CommandWord {
  std::string_view word;
  mail::Operation operation;
};

constexpr CommandWord CommandWords[] = {
    {"PACK", Operation::Pack},
    {"SCAN", Operation::Scan},
    {"TOSS", Operation::Toss},
    {"PURGE", Operation::Purge},
};

bool TakeCommandWord(const std::string& upper, RunSettings& settings) {
  if (settings.Operation != Operation::None) return false;
  for (const auto& [word, operation] : CommandWords) {
    if (upper == word) {
      settings.Operation = operation;
      return true;
    }
  }
  return false;
}

void TakeOption(char letter, std::string_view value, RunSettings& settings) {
  switch (letter) {
    case 'B':
      settings.DirectVideo = false;
      break;
    case 'L':
      settings.SoftWrap141 = true;
      break;
    case 'W': {
      const std::int32_t width = TextToLong(value);
      if (width > 0) settings.WrapWidth = static_cast<std::uint8_t>(width > 200 ? 200 : width);
      break;
    }
    case 'O': {
      const std::int32_t board = LeadingNumber(value);
      if (board > 0) settings.OnlyBoard = static_cast<std::int16_t>(board > HighestBoard ? HighestBoard : board);
      break;
    }
    default:
      break;
  }
}

}  // namespace

RunSettings ParseCommandLine(const std::vector<std::string>& parameters) {
  RunSettings settings;
  for (const std::string& parameter : parameters) {
    const std::string upper = UpperCase(parameter);
    if (TakeCommandWord(upper, settings)) continue;
    if (upper.size() >= 2 && (upper[0] == '/' || upper[0] == '-')) {
      TakeOption(upper[1], std::string_view(parameter).substr(2), settings);
    }
  }
  if (settings.WrapWidth < 20) settings.WrapWidth = 20;
  settings.ShowUsage = settings.Operation == Operation::None;
  return settings;
}

}  // namespace mail
