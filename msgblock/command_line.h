// The block tools' command line: no arguments, only --help and --version,
// which print and end before anything else happens.
#pragma once

#include <optional>
#include <span>

namespace msgblock {

// Version shown by --version.
constexpr const char* Version = "0.95";

enum class Tool { Extract, Import };

// Prints the tool's help or version when an argument asks for it and
// returns the exit code; nullopt when the tool should run. Every other
// argument is ignored.
std::optional<int> HandleInfoOption(Tool tool, std::span<char*> args);

}  // namespace msgblock
