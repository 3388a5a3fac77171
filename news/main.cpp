// q-news: the BBS's message boards as newsgroups, over NNTP.
#include <span>
#include <string>
#include <vector>

#include "console/host_terminal.h"
#include "console/program_info.h"
#include "news/command_line.h"
#include "news/run_news.h"

#include <iostream>

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "q-news", news::HelpText)) return *code;
  console::host::EnsureStandardStreams();
  if (const auto problem = console::SettingsProblem()) {
    std::cerr << "q-news: " << *problem << '\n';
    return 2;
  }
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  return news::RunNews(words);
}
