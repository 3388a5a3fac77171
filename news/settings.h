// The q-news settings file (TOML): which boards are served and how, the
// group names, the domain of built addresses, TLS and the limits.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace news {

// What a board is to the news server.
enum class BoardKind {
  Public,     // every logged-in user reads all messages and posts
  Private,    // a user sees only the messages from or to their own name
  Anonymous,  // readable (not postable) without logging in
  Hidden,     // not served at all
};

struct Limits {
  int connections = 64;
  int per_address = 8;
  std::size_t command_line = 512;    // bytes of one command line, CRLF included
  std::size_t article_line = 998;    // bytes of one article line, CRLF excluded
  std::size_t article_bytes = 65536;
  int idle_seconds = 600;
  int stall_seconds = 60;
};

struct Settings {
  std::vector<std::string> listen;       // "ADDRESS:PORT", the command line's --listen wins
  std::vector<std::string> listen_tls;   // NNTP over TLS from the start
  std::map<int, std::string> names;      // [names]: board number = group name
  std::string domain;                    // empty: the FidoNet gateway form
  std::set<int> public_boards;
  std::set<int> private_boards;
  std::set<int> anonymous_boards;
  std::set<int> hidden_boards;
  std::filesystem::path certificate;     // both set: STARTTLS is offered
  std::filesystem::path key;
  Limits limits;
};

// A settings file that cannot be read or holds a wrong key or value; what()
// names the file, the line where known, the problem and the fix.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the settings file; throws SettingsError.
Settings LoadSettings(const std::filesystem::path& file);

// The board's kind: as the settings name it (hidden first, then anonymous,
// private, public), else Public for a networked board (NetType 1) and
// Private for every other board.
BoardKind KindOf(const Settings& settings, int board_number, bool networked);

}  // namespace news
