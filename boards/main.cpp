// q-boards: shows, changes and checks the boards of BOARDS.DAT.
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "boards/q_boards.h"
#include "console/host_terminal.h"
#include "console/program_info.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "q-boards", boards::HelpText)) return *code;
  console::host::EnsureStandardStreams();
  if (const auto problem = console::SettingsProblem()) {
    std::cerr << "q-boards: " << *problem << '\n';
    return 2;
  }
  console::host::InstallSignalHandlers();
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  return boards::RunBoards(words, std::cout, std::cerr);
}
