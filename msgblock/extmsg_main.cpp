// q-extmsg: copies one block of the block message file into MSGDUMP.MSG.
#include "console/console.h"
#include "console/program_info.h"
#include "msgblock/block_programs.h"
#include "msgblock/command_line.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "q-extmsg", msgblock::HelpText(msgblock::Tool::Extract))) return *code;
  return console::RunProgram(argc, argv, [](std::span<char*> run_args) {
    console::WarnUnusedArguments(run_args, "q-extmsg", 0, "q-extmsg takes no arguments; it asks for the file and the block");
    return msgblock::RunExtract();
  });
}
