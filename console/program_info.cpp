#include "console/program_info.h"

#include <cstdio>

namespace console {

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
