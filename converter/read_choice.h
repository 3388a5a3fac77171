// One-key answers to the converter's bracketed questions.
#pragma once

#include <string_view>

namespace converter {

// Waits for a key among `allowed` (upper-case letters and digits): reads keys
// without echo, upper-cases a..z, ignores every other key (an extended key
// with its scan code too), then writes the accepted key and a line end and
// returns it. Throws console::InputEnded when standard input ends first.
char ReadChoice(std::string_view allowed);

}  // namespace converter
