// q-inmsg: puts the edited block from MSGDUMP.MSG back into the block message file.
#include "console/console.h"
#include "msgblock/block_programs.h"
#include "msgblock/command_line.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = msgblock::HandleInfoOption(msgblock::Tool::Import, args)) return *code;
  return console::RunProgram(argc, argv, [](std::span<char*>) { return msgblock::RunImport(); });
}
