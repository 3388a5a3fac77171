// Q-INDATA's run: banner, selector, usage screen and the builders.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "initializer/data_files.h"

namespace initializer {

// Writes "■ " in blue, then `text` in light blue, and leaves light cyan
// selected; the line stays open for "Done!".
void BulletLine(std::string_view text);

// The usage screen: the command form and the list of selectors.
void ShowUsage();

// Exit code when the argument is no selector (the usage screen is shown).
constexpr int UsageExitCode = 2;
// Exit code when every file is written but a path was stored cut.
constexpr int PathsCutExitCode = 1;

// Runs one builder: its bullet line, its files, "Done!"; returns the files
// written. A failing file operation throws dos::RuntimeError with the line
// left open.
std::vector<OutputFile> RunBuilder(const DataFileBuilder& builder);

// The whole program after the console is set up; `args` is the command
// line with the program name first. Returns the exit code: 0, also for the
// usage screen of a bare q-indata; UsageExitCode for an argument that is no
// selector; PathsCutExitCode when a path did not fit its field (each one
// named on the screen and on standard error after the last file).
int RunInitializer(std::span<char*> args);

}  // namespace initializer
