#include "console/program_info.h"

#include <cstdio>

namespace console {

std::string QuestionToolHelpTail(std::string_view done) {
  std::string text =
      "\n"
      "Environment:\n"
      "  QUI_DRIVES   DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
      "  QUI_NEWCASE  upper: create new files with upper-case names (default lower)\n"
      "  QUI_CHARSET  cp437: write raw CP437 bytes to the terminal instead of UTF-8\n"
      "\n"
      "Exit status:\n"
      "  0    ";
  text.append(done);
  text.append(
      "\n"
      "  1    nothing was done: one of its own failure messages (the reason on\n"
      "       standard error), or standard input ended before a question was answered\n"
      "  n    the DOS error number of a run-time I/O error (2 file not found, ...)\n");
  return text;
}

int PrintVersion(std::string_view program) {
  std::printf("%.*s %.*s\n", static_cast<int>(program.size()), program.data(),
              static_cast<int>(ProgramVersion.size()), ProgramVersion.data());
  return 0;
}

std::optional<int> HandleInfoOption(std::span<char*> args, std::string_view program,
                                    std::string_view help_text) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == nullptr) continue;
    const std::string_view option(args[i]);
    if (option == "--help") {
      std::fwrite(help_text.data(), 1, help_text.size(), stdout);
      return 0;
    }
    if (option == "--version") return PrintVersion(program);
  }
  return std::nullopt;
}

}  // namespace console
