// --help and --version, answered the same way by every program before its
// console starts, so that asking for help never touches a file.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace console {

// The version every program reports.
constexpr std::string_view ProgramVersion = "0.95";

// The end of the help text of the utilities that ask questions: the
// settings they read and their exit codes.
extern const std::string_view QuestionToolHelpTail;

// Prints "<program> <version>" and a line end to standard output; returns 0.
int PrintVersion(std::string_view program);

// When an argument is --help, prints help_text; when it is --version, prints
// "<program> <version>"; the first of them wins and the result is the exit
// code 0. nullopt when neither is given and the program should run.
std::optional<int> HandleInfoOption(std::span<char*> args, std::string_view program,
                                    std::string_view help_text);

}  // namespace console
