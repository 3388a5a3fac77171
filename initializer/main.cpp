// q-indata: writes the BBS's data files with their default contents.
#include "console/console.h"
#include "console/program_info.h"
#include "initializer/info_option.h"
#include "initializer/initializer.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "q-indata", initializer::HelpText)) return *code;
  return console::RunProgram(argc, argv, initializer::RunInitializer);
}
