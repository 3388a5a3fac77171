// The converter's command line: it takes no arguments, only --help and
// --version, which print and end before anything else happens.
#pragma once

#include <optional>
#include <span>

namespace converter {

// Version shown by --version.
constexpr const char* Version = "0.95";

// Prints the help or the version when an argument asks for it and
// returns the exit code; nullopt when the conversion should run. Every other
// argument is ignored.
std::optional<int> HandleInfoOption(std::span<char*> args);

}  // namespace converter
