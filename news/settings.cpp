#include "news/settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "news/settings_values.h"

namespace news {
namespace {

constexpr std::int64_t MaxBoardNumber = 65535;

constexpr const char* KnownKeys =
    "listen, listen_tls, domain, certificate, key, public, private, anonymous, hidden, [names] and [limits]";

// One limit: its key, where it is kept, and the values that make sense.
template <typename T>
struct LimitKey {
  const char* name;
  T Limits::*field;
  std::int64_t lowest;
  std::int64_t highest;
  const char* why;  // what the bounds protect, for the message
};

// The entries of a table in the order the file gives them (the parser keeps
// them sorted by key), so that a refusal points at the later of two lines.
std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder(const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, node] : table) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& x = a.first->source().begin;
    const toml::source_position& y = b.first->source().begin;
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return entries;
}

// Reads one parsed settings file into Settings; every refusal names the
// file, the line, the problem and the fix.
class SettingsReader {
 public:
  explicit SettingsReader(std::filesystem::path file) : file_(std::move(file)) {}

  Settings Read(const toml::table& root) {
    for (const auto& [key, node] : InFileOrder(root)) ReadTop(std::string(key->str()), key->source(), *node);
    if (!settings_.certificate.empty() != !settings_.key.empty()) {
      const bool has_certificate = !settings_.certificate.empty();
      Fail(has_certificate ? certificate_line_ : key_line_,
           has_certificate ? "`certificate` is set but `key` is not" : "`key` is set but `certificate` is not",
           "give both (TLS needs the certificate and its private key) or neither");
    }
    if (!settings_.listen_tls.empty() && settings_.certificate.empty()) {
      Fail(listen_tls_line_, "`listen_tls` needs a certificate",
           "set `certificate` and `key` to the PEM files of the server's certificate and key");
    }
    if (per_address_line_ == 0) {
      settings_.limits.per_address = std::min(settings_.limits.per_address, settings_.limits.connections);
    } else if (settings_.limits.per_address > settings_.limits.connections) {
      Fail(per_address_line_, "[limits] per_address = " + std::to_string(settings_.limits.per_address) +
                                  " is more than connections = " + std::to_string(settings_.limits.connections),
           "make per_address at most connections");
    }
    return settings_;
  }

  [[noreturn]] void Fail(std::uint32_t line, const std::string& problem, const std::string& fix) const {
    std::string where = file_.string();
    if (line != 0) where += ":" + std::to_string(line);
    throw SettingsError(where + ": " + problem + "; " + fix);
  }

 private:
  void ReadTop(const std::string& key, const toml::source_region& at, const toml::node& node) {
    if (key == "listen") {
      settings_.listen = ReadAddresses(key, node);
    } else if (key == "listen_tls") {
      settings_.listen_tls = ReadAddresses(key, node);
      listen_tls_line_ = at.begin.line;
    } else if (key == "domain") {
      settings_.domain = ReadText(key, node, "a domain name such as \"bbs.example.org\"");
      if (!settings_.domain.empty() && !IsDomainName(settings_.domain)) {
        Fail(LineOf(node), "`domain` \"" + settings_.domain + "\" is no domain name",
             "give labels of letters, digits and '-' joined by dots, such as \"bbs.example.org\", or \"\" for the "
             "FidoNet gateway form");
      }
    } else if (key == "certificate") {
      settings_.certificate = ReadPath(key, node);
      certificate_line_ = LineOf(node);
    } else if (key == "key") {
      settings_.key = ReadPath(key, node);
      key_line_ = LineOf(node);
    } else if (key == "public") {
      ReadBoards(key, node, settings_.public_boards);
    } else if (key == "private") {
      ReadBoards(key, node, settings_.private_boards);
    } else if (key == "anonymous") {
      ReadBoards(key, node, settings_.anonymous_boards);
    } else if (key == "hidden") {
      ReadBoards(key, node, settings_.hidden_boards);
    } else if (key == "names") {
      ReadNames(node);
    } else if (key == "limits") {
      ReadLimits(node);
    } else {
      Fail(at.begin.line, "`" + key + "` is no setting of q-news", std::string("remove it or correct it to one of ") + KnownKeys);
    }
  }

  static std::uint32_t LineOf(const toml::node& node) { return node.source().begin.line; }

  const toml::array& ArrayOf(const std::string& key, const toml::node& node, const std::string& example) const {
    const toml::array* array = node.as_array();
    if (array == nullptr) Fail(LineOf(node), "`" + key + "` must be an array", "write it as " + key + " = " + example);
    return *array;
  }

  std::string ReadText(const std::string& key, const toml::node& node, const std::string& what) const {
    const std::optional<std::string> text = node.value_exact<std::string>();
    if (!text) Fail(LineOf(node), "`" + key + "` must be a quoted text", "give " + what);
    return *text;
  }

  std::vector<std::string> ReadAddresses(const std::string& key, const toml::node& node) {
    std::vector<std::string> addresses;
    for (const toml::node& entry : ArrayOf(key, node, "[\"127.0.0.1:1119\"]")) {
      const std::string address = ReadText(key, entry, "each address as a text \"ADDRESS:PORT\"");
      if (!IsListenAddress(address)) {
        Fail(LineOf(entry), std::string("`").append(key).append("` holds \"").append(address).append("\", which is no ADDRESS:PORT"),
             "write an address and a port from 1 to 65535, such as \"127.0.0.1:1119\" or \"[::1]:1119\"");
      }
      if (!listening_.insert(address).second) {
        Fail(LineOf(entry), "\"" + address + "\" is listed twice", "listen on each address and port once");
      }
      addresses.push_back(address);
    }
    return addresses;
  }

  // Certificate and key paths: relative ones are taken from the settings
  // file's folder, so the file means the same from any working directory.
  std::filesystem::path ReadPath(const std::string& key, const toml::node& node) const {
    const std::string text = ReadText(key, node, "the path of a PEM file");
    if (text.empty()) Fail(LineOf(node), "`" + key + "` is empty", "give the path of a PEM file or leave the key out");
    std::filesystem::path path(text);
    if (path.is_absolute()) return path;
    return std::filesystem::absolute(file_).parent_path() / path;
  }

  std::int64_t BoardNumber(const std::string& key, const toml::node& node) const {
    const std::optional<std::int64_t> number = node.value_exact<std::int64_t>();
    if (!number || *number < 1 || *number > MaxBoardNumber) {
      Fail(LineOf(node), "`" + key + "` holds " + Shown(node) + ", which is no board number",
           "give numbers from 1 (the first board of BOARDS.DAT) to " + std::to_string(MaxBoardNumber));
    }
    return *number;
  }

  void ReadBoards(const std::string& key, const toml::node& node, std::set<int>& boards) {
    for (const toml::node& entry : ArrayOf(key, node, "[1, 2]")) {
      const int number = static_cast<int>(BoardNumber(key, entry));
      const auto [listed, fresh] = kinds_.try_emplace(number, key, LineOf(entry));
      if (!fresh) {
        Fail(LineOf(entry),
             "board " + std::to_string(number) + " is in `" + key + "` and in `" + listed->second.first + "` (line " +
                 std::to_string(listed->second.second) + ")",
             "list each board under one kind only");
      }
      boards.insert(number);
    }
  }

  void ReadNames(const toml::node& node) {
    const toml::table* table = node.as_table();
    if (table == nullptr) Fail(LineOf(node), "`names` must be a table", "write it as [names] with lines such as 2 = \"local.general\"");
    std::map<std::string, std::int64_t> boards_by_name;
    for (const auto& [key, node_in_table] : InFileOrder(*table)) {
      const toml::node& value = *node_in_table;
      const std::string text(key->str());
      const std::uint32_t line = key->source().begin.line;
      const std::optional<std::int64_t> number = ParseBoardNumber(text);
      if (!number || *number < 1 || *number > MaxBoardNumber) {
        Fail(line, "[names] holds `" + text + "`, which is no board number",
             "name boards by number, from 1 to " + std::to_string(MaxBoardNumber) + ": 2 = \"local.general\"");
      }
      const std::string name = ReadText(text, value, "the group name as a text, such as \"local.general\"");
      if (!IsGroupName(name)) {
        Fail(LineOf(value), "\"" + name + "\" is no newsgroup name",
             "give lower-case parts of a-z, 0-9, '+', '-' and '_' joined by dots, at most " +
                 std::to_string(MaxGroupNameLength) + " characters, such as \"local.general\"");
      }
      if (settings_.names.contains(static_cast<int>(*number))) {
        Fail(line, "board " + std::to_string(*number) + " is named twice", "give each board one name");
      }
      if (const auto [other, fresh] = boards_by_name.try_emplace(name, *number); !fresh) {
        Fail(LineOf(value), "\"" + name + "\" names board " + std::to_string(other->second) + " and board " + std::to_string(*number),
             "give each board a name of its own");
      }
      settings_.names[static_cast<int>(*number)] = name;
    }
  }

  void ReadLimits(const toml::node& node) {
    const toml::table* table = node.as_table();
    if (table == nullptr) Fail(LineOf(node), "`limits` must be a table", "write it as [limits] with lines such as connections = 64");
    static constexpr LimitKey<int> IntLimits[] = {
        {"connections", &Limits::connections, 1, 10000, "connections in all"},
        {"per_address", &Limits::per_address, 1, 10000, "connections from one address"},
        {"idle_seconds", &Limits::idle_seconds, 1, 86400, "seconds, up to one day"},
        {"stall_seconds", &Limits::stall_seconds, 1, 3600, "seconds, up to one hour"},
    };
    // The protocol's own line lengths are the floor: a server must take
    // command lines of 512 bytes and article lines of 998.
    static constexpr LimitKey<std::size_t> SizeLimits[] = {
        {"command_line", &Limits::command_line, 512, 16384, "bytes"},
        {"article_line", &Limits::article_line, 998, 65536, "bytes"},
        {"article_bytes", &Limits::article_bytes, 1024, 16 * 1024 * 1024, "bytes, up to 16 MiB"},
    };
    for (const auto& [key, node_in_table] : InFileOrder(*table)) {
      const toml::node& value = *node_in_table;
      const std::string name(key->str());
      if (name == "per_address") per_address_line_ = LineOf(value);
      if (!StoreLimit(name, value, IntLimits) && !StoreLimit(name, value, SizeLimits)) {
        Fail(key->source().begin.line, "[limits] holds `" + name + "`, which is no limit of q-news",
             "remove it or correct it to one of connections, per_address, command_line, article_line, "
             "article_bytes, idle_seconds, stall_seconds");
      }
    }
  }

  template <typename T, std::size_t N>
  bool StoreLimit(const std::string& name, const toml::node& value, const LimitKey<T> (&keys)[N]) {
    for (const LimitKey<T>& limit : keys) {
      if (name != limit.name) continue;
      const std::optional<std::int64_t> number = value.value_exact<std::int64_t>();
      const std::string bounds = "from " + std::to_string(limit.lowest) + " to " + std::to_string(limit.highest) +
                                 " (" + limit.why + ")";
      if (!number) Fail(LineOf(value), "[limits] " + name + " must be a whole number, not " + Shown(value), "give one " + bounds);
      if (*number < limit.lowest || *number > limit.highest) {
        Fail(LineOf(value), "[limits] " + name + " = " + Shown(value) + " is out of bounds", "give a number " + bounds);
      }
      settings_.limits.*limit.field = static_cast<T>(*number);
      return true;
    }
    return false;
  }

  // A value as the settings file shows it, for a message.
  static std::string Shown(const toml::node& node) {
    std::ostringstream out;
    node.visit([&out](const auto& value) { out << value; });
    return out.str();
  }

  std::filesystem::path file_;
  Settings settings_;
  std::map<int, std::pair<std::string, std::uint32_t>> kinds_;  // board -> (list, line)
  std::set<std::string> listening_;
  std::uint32_t certificate_line_ = 0;
  std::uint32_t key_line_ = 0;
  std::uint32_t listen_tls_line_ = 0;
  std::uint32_t per_address_line_ = 0;
};

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw SettingsError(file.string() + ": is a directory; give --config the settings file itself");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const std::string reason = std::error_code(errno, std::generic_category()).message();
    throw SettingsError(file.string() + ": cannot be read (" + reason +
                        "); give --config a readable settings file, as examples/q-news.toml shows");
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  const std::string text = ReadWholeFile(file);
  SettingsReader reader(file);
  toml::table root;
  try {
    root = toml::parse(text, file.string());
  } catch (const toml::parse_error& error) {
    reader.Fail(error.source().begin.line, "this is not TOML: " + std::string(error.description()),
                "correct the syntax there (examples/q-news.toml shows every setting)");
  }
  return reader.Read(root);
}

BoardKind KindOf(const Settings& settings, int board_number, bool networked) {
  if (settings.hidden_boards.contains(board_number)) return BoardKind::Hidden;
  if (settings.anonymous_boards.contains(board_number)) return BoardKind::Anonymous;
  if (settings.private_boards.contains(board_number)) return BoardKind::Private;
  if (settings.public_boards.contains(board_number)) return BoardKind::Public;
  return networked ? BoardKind::Public : BoardKind::Private;
}

}  // namespace news
