// q-indata: writes the BBS's data files with their default contents.
#include "console/console.h"
#include "initializer/info_option.h"
#include "initializer/initializer.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = initializer::HandleInfoOption(args)) return *code;
  return console::RunProgram(argc, argv, initializer::RunInitializer);
}
