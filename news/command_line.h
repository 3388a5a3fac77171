// The command line of q-news.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace news {

extern const std::string_view HelpText;

struct CommandLine {
  std::vector<std::string> listen;  // "ADDRESS:PORT", as given
  std::optional<std::string> config;
};

// Parses the arguments after the program name; nullopt with `problem` set
// on bad usage.
std::optional<CommandLine> ParseCommandLine(std::span<const std::string> words, std::string& problem);

// "ADDRESS:PORT" ("[::1]:119" for IPv6) into its parts; false when it is none.
bool SplitListen(std::string_view text, std::string& address, unsigned short& port);

}  // namespace news
