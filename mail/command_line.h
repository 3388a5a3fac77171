// The mail processor's command line: one command word and the options
// -B, -L, -W## and -O##.
#pragma once

#include <string>
#include <vector>

#include "mail/run_state.h"

namespace mail {

// The run settings from the parameters (without the program name).
RunSettings ParseCommandLine(const std::vector<std::string>& parameters);

}  // namespace mail
