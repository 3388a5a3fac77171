#include "news/command_line.h"

namespace news {

const std::string_view HelpText =
    "Usage: q-news [--listen ADDRESS:PORT]... [--config FILE]\n"
    "\n"
    "Serves the BBS's message boards as newsgroups over NNTP: each board is the\n"
    "group bbs.<basename> and each live message an article with a number that\n"
    "stays the same across PACK and restarts (kept in QNEWS.DB in SystemPath).\n"
    "A post is appended to its board as a new local message, so the next SCAN\n"
    "sends it out on a networked board. Runs in the foreground and logs to\n"
    "standard error; SIGTERM or SIGINT stops it once a post in progress is in.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to take connections (default 127.0.0.1:1119;\n"
    "                         [::1]:1119 for IPv6); may be given again\n"
    "  --config FILE          the settings file (TOML): board kinds, group names,\n"
    "                         domain, TLS certificate and key, limits\n"
    "\n"
    "Started as root (to listen on port 119 or 563), it becomes the owner of the\n"
    "BBS home right after its listeners are open; it never serves as root.\n"
    "\n"
    "Environment:\n"
    "  QUI          the BBS home directory that holds QUILLATE.DAT, e.g. C:\\BBS\n"
    "  QUI_DRIVES   DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
    "  QUI_NEWCASE  upper: create new files with upper-case names (default lower)\n"
    "  TZ           the time zone of the stamps in the message bases\n"
    "\n"
    "Exit status:\n"
    "  0    stopped by SIGTERM or SIGINT\n"
    "  1    the BBS's files, QNEWS.DB or a listening address cannot be used\n"
    "  2    bad usage or settings, or a tree owned by root\n";

std::optional<CommandLine> ParseCommandLine(std::span<const std::string> words, std::string& problem) {
  CommandLine line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool has_value = i + 1 < words.size();
    if (word == "--listen" && has_value) {
      std::string address;
      unsigned short port = 0;
      if (!SplitListen(words[i + 1], address, port)) {
        problem = "\"" + words[i + 1] + "\" is no ADDRESS:PORT (for example 127.0.0.1:1119 or [::1]:1119)";
        return std::nullopt;
      }
      line.listen.push_back(words[++i]);
    } else if (word == "--config" && has_value && !line.config) {
      line.config = words[++i];
    } else {
      problem = "usage: q-news [--listen ADDRESS:PORT]... [--config FILE]";
      return std::nullopt;
    }
  }
  return line;
}

bool SplitListen(std::string_view text, std::string& address, unsigned short& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size() || text.size() - colon > 6) {
    return false;
  }
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return false;
  }
  unsigned value = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;  // 0: any free port, named in the log
  address = std::string(host);
  port = static_cast<unsigned short>(value);
  return true;
}

}  // namespace news
