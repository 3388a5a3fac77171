// q-boards: shows, changes and checks the boards of BOARDS.DAT from a shell.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace boards {

extern const std::string_view HelpText;

// Runs one command line (the words after the program name): its lines go to
// `out`, a failure's one line to `err`. Returns the exit status.
int RunBoards(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace boards
