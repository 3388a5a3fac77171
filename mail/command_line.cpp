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

std::optional<std::string> NoOperationLine(const std::vector<std::string>& parameters,
                                           const RunSettings& settings) {
  if (!settings.ShowUsage || parameters.empty()) return std::nullopt;
  std::string line = "quimail: no operation chosen by";
  for (const std::string& parameter : parameters) line += " \"" + parameter + "\"";
  return line + " (PACK, SCAN, TOSS or PURGE); nothing done";
}

namespace {

std::string OperationWord(Operation operation) {
  for (const auto& [word, op] : CommandWords) {
    if (op == operation) return std::string(word);
  }
  return {};
}

std::string BoardsWorked(const RunSettings& settings) {
  return settings.OnlyBoard == 0 ? "working on every board" : "working on board " + IntToText(settings.OnlyBoard);
}

std::string Wrapping(const RunSettings& settings) { return "wrapping at " + IntToText(settings.WrapWidth); }

// What the run makes of one parameter it does not take whole, or "" for one
// it takes as it stands. `chosen` is whether an operation was set before it.
std::string IgnoredReason(const std::string& parameter, bool chosen, const RunSettings& settings) {
  const std::string upper = UpperCase(parameter);
  for (const auto& [word, operation] : CommandWords) {
    if (upper != word) continue;
    if (!chosen) return {};
    return "ignored: a second operation; doing " + OperationWord(settings.Operation) + " only";
  }
  if (upper.size() < 2 || (upper[0] != '/' && upper[0] != '-')) {
    return "ignored: neither PACK, SCAN, TOSS, PURGE nor an option (-B, -L, -W##, -O##)";
  }
  const std::string_view value = std::string_view(parameter).substr(2);
  switch (upper[1]) {
    case 'B':
    case 'L':
      return {};
    case 'W': {
      const std::int32_t width = TextToLong(value);
      if (width <= 0) return "ignored: not a width from 20 to 200; " + Wrapping(settings);
      if (width < 20 || width > 200) return "outside 20..200: " + Wrapping(settings);
      return {};
    }
    case 'O': {
      const std::int32_t board = LeadingNumber(value);
      if (board <= 0) return "ignored: not a board number; " + BoardsWorked(settings);
      if (IntToText(board) != value) return "taken as -O" + IntToText(board) + "; " + BoardsWorked(settings);
      return {};
    }
    default:
      return "ignored: not an option (-B, -L, -W##, -O##)";
  }
}

}  // namespace

std::vector<std::string> IgnoredParameterLines(const std::vector<std::string>& parameters,
                                               const RunSettings& settings) {
  std::vector<std::string> lines;
  if (settings.ShowUsage) return lines;
  bool chosen = false;
  for (const std::string& parameter : parameters) {
    const std::string reason = IgnoredReason(parameter, chosen, settings);
    if (!reason.empty()) lines.push_back(std::string("quimail: \"").append(parameter).append("\" ").append(reason));
    const std::string upper = UpperCase(parameter);
    for (const auto& [word, operation] : CommandWords) chosen = chosen || upper == word;
  }
  return lines;
}

const std::string_view HelpText =
    "Usage: quimail PACK|SCAN|TOSS|PURGE [-B] [-L] [-W##] [-O##]\n"
    "       quimail --help | --version\n"
    "\n"
    "Moves messages between the Quillarine BBS message boards listed in\n"
    "BOARDS.DAT and directories of FidoNet *.MSG files. One run does one\n"
    "operation; words and options may come in any order and letter case.\n"
    "  PACK    drop deleted and surplus messages from every board\n"
    "  SCAN    write the networked boards' new messages out as *.MSG files\n"
    "  TOSS    import the *.MSG files above HI-WATER.MRK into the networked boards\n"
    "  PURGE   delete the networked boards' *.MSG files and set the mark to 1\n"
    "  -B      write the screen through the BIOS path (it looks the same)\n"
    "  -L      when tossing, take character 141 as a line end\n"
    "  -W##    when tossing, wrap lines at ## columns (20-200, default 79)\n"
    "  -O##    work on board ## only (counted from 1; default all boards)\n"
    "Without any parameter it shows its usage table and touches no file.\n"
    "A parameter it does not use (a second operation, an unknown option, an\n"
    "-O or -W value that is no number) is named on standard error with what\n"
    "the run does instead, before any board is touched; the run goes on.\n"
    "\n"
    "Environment:\n"
    "  QUI          the BBS home directory holding QUILLATE.DAT, a DOS name\n"
    "               (C:\\BBS) or a host directory; unset: the current directory\n"
    "  QUI_DRIVES   DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
    "  QUI_NEWCASE  upper: create new files with upper-case names (default lower)\n"
    "  QUI_CHARSET  cp437: write raw CP437 bytes to the terminal instead of UTF-8\n"
    "\n"
    "Exit status:\n"
    "  0    the run ended normally, also after a key ended it or after the\n"
    "       usage table of a bare quimail\n"
    "  1    QUILLATE.DAT or BOARDS.DAT could not be opened, or -O named a board\n"
    "       that BOARDS.DAT does not hold (the line on standard error says why);\n"
    "       or the rest was done, but TOSS set a damaged *.MSG aside as n.bad or\n"
    "       a board was left alone (each named on standard error)\n"
    "  2    no parameter chose an operation, or a setting above is malformed;\n"
    "       nothing was done\n"
    "  75   another quimail run is working on this BBS; nothing was touched\n"
    "  128+n  stopped by signal n at a safe point (130 Ctrl-C, 143 SIGTERM)\n"
    "  n    the DOS error number of a run-time I/O error (2 file not found, ...)\n";

}  // namespace mail
