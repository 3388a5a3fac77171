// The help text of q-indata, printed by --help (console/program_info.h)
// before the console starts.
#pragma once

#include <string_view>

namespace initializer {

extern const std::string_view HelpText;

}  // namespace initializer
