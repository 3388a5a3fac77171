// The mail processor's command line: one command word and the options
// -B, -L, -W## and -O##.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/run_state.h"

namespace mail {

// The run settings from the parameters (without the program name).
RunSettings ParseCommandLine(const std::vector<std::string>& parameters);

// When parameters were given but none of them chose an operation (a
// mistyped command word in a crontab, only options): the line for standard
// error that says so, which also makes the run end with status 2. nullopt
// when an operation was chosen or no parameter was given at all.
std::optional<std::string> NoOperationLine(const std::vector<std::string>& parameters,
                                           const RunSettings& settings);

// One line for standard error per parameter that the run leaves unused or
// takes only in part: a second command word, an unknown option or word, an
// option value that is no positive number (-Oabc, -O0, -Wabc) and a -W
// width outside 20..200. Each says what the run does instead ("-Oabc"
// ignored: not a board number; working on every board). None when no
// operation was chosen (NoOperationLine covers that run).
std::vector<std::string> IgnoredParameterLines(const std::vector<std::string>& parameters,
                                               const RunSettings& settings);

// The text of quimail --help: the command line, the settings it reads and
// its exit statuses.
extern const std::string_view HelpText;

}  // namespace mail
