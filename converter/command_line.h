// The converter's help text: it takes no arguments, only --help and
// --version (console/program_info.h), which print and end before anything
// else happens.
#pragma once

#include <string>

namespace converter {

std::string HelpText();

}  // namespace converter
