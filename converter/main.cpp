// tlx2qui: converts TELIX.CNF into the BBS's modem record.
#include "console/console.h"
#include "console/program_info.h"
#include "converter/command_line.h"
#include "converter/conversion.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "tlx2qui", converter::HelpText())) return *code;
  return console::RunProgram(argc, argv, [](std::span<char*> run_args) {
    console::WarnUnusedArguments(run_args, "tlx2qui", 0, "tlx2qui takes no arguments; it asks its questions");
    return converter::RunConversion();
  });
}
