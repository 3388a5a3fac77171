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

// The text of quimail --help: the command line, the settings it reads and
// its exit statuses.
extern const std::string_view HelpText;

}  // namespace mail
