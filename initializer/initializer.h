// Q-INDATA's run: banner, selector, usage screen and the builders.
#pragma once

#include <span>
#include <string_view>

#include "initializer/data_files.h"

namespace initializer {

// Writes "■ " in blue, then `text` in light blue, and leaves light cyan
// selected; the line stays open for "Done!".
void BulletLine(std::string_view text);

// The usage screen: the command form and the list of selectors.
void ShowUsage();

// Runs one builder: its bullet line, its files, "Done!". A failing file
// operation throws dos::RuntimeError with the line left open.
void RunBuilder(const DataFileBuilder& builder);

// The whole program after the console is set up; `args` is the command
// line with the program name first. Returns the exit code.
int RunInitializer(std::span<char*> args);

}  // namespace initializer
