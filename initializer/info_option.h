// --help and --version of q-indata, answered before the console starts.
#pragma once

#include <optional>
#include <span>

namespace initializer {

// Version shown by --version.
constexpr const char* Version = "0.95";

// Prints the help or the version when the first argument asks for it and
// returns the exit code; nullopt when the program should run.
std::optional<int> HandleInfoOption(std::span<char*> args);

}  // namespace initializer
