// The block tools' help texts: they take no arguments, only --help and
// --version (console/program_info.h), which print and end before anything
// else happens.
#pragma once

#include <string>

namespace msgblock {

enum class Tool { Extract, Import };

std::string HelpText(Tool tool);

}  // namespace msgblock
