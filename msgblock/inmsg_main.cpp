// q-inmsg: puts the edited block from MSGDUMP.MSG back into the block message file.
#include "console/console.h"
#include "console/program_info.h"
#include "msgblock/block_programs.h"
#include "msgblock/command_line.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "q-inmsg", msgblock::HelpText(msgblock::Tool::Import))) return *code;
  return console::RunProgram(argc, argv, [](std::span<char*> run_args) {
    console::WarnUnusedArguments(run_args, "q-inmsg", 0, "q-inmsg takes no arguments; it asks for the block and the file");
    return msgblock::RunImport();
  });
}
