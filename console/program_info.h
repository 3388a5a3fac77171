// --help and --version, answered the same way by every program before its
// console starts, so that asking for help never touches a file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

// The version every program reports.
constexpr std::string_view ProgramVersion = "0.95";

// The end of the help text of the utilities that ask questions: the
// settings they read and their exit codes, `done` saying what status 0
// means for the one program.
std::string QuestionToolHelpTail(std::string_view done);

// Prints "<program> <version>" and a line end to standard output; returns 0.
int PrintVersion(std::string_view program);

// When an argument is --help, prints help_text; when it is --version, prints
// "<program> <version>"; the first of them wins and the result is the exit
// code 0. nullopt when neither is given and the program should run.
std::optional<int> HandleInfoOption(std::span<char*> args, std::string_view program,
                                    std::string_view help_text);

// The first setting (QUI_DRIVES, QUI_NEWCASE, QUI_CHARSET) that cannot be
// used, as one line naming it and its value; nullopt when all can. Every
// program asks before it touches a file and ends with status 2 on one.
std::optional<std::string> SettingsProblem();

}  // namespace console
