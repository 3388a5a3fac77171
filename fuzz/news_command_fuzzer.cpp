// The news server's command reader: the input is what a client sends, cut
// into lines as the server cuts it and fed to one session over a small
// fixed BBS tree (a public board, a private board with mail between two
// other users, a hidden board). Byte 0 picks the connection: bit 0 a
// non-loopback address, bit 1 TLS already on, bit 2 a post finding
// quimail's lock. Whatever comes, every answer is whole lines, begins with
// a status code where one is due, and never shows the hidden board or the
// mail of others: the only login that succeeds is a third user's.
#if __has_include("news/session.h")

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "news/group_store.h"
#include "news/line_splitter.h"
#include "news/login_guard.h"
#include "news/numbering_db.h"
#include "news/session.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text, std::size_t width) {
  const std::size_t length = std::min(text.size(), width);
  bytes[at] = static_cast<std::uint8_t>(length);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1);
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool append = false) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One message appended as the BBS writes it: the index record of 248 bytes
// and the text's line records (0xFF, length, text).
void AddMessage(const std::filesystem::path& base, std::string_view from, std::string_view to,
                std::string_view subject, const std::vector<std::string>& lines, std::uint16_t attribute) {
  std::vector<std::uint8_t> text;
  for (const std::string& line : lines) {
    text.push_back(0xFF);
    text.push_back(static_cast<std::uint8_t>(line.size()));
    text.insert(text.end(), line.begin(), line.end());
  }
  const auto offset = static_cast<std::uint32_t>(std::filesystem::file_size(base.string() + ".MTX"));
  std::vector<std::uint8_t> record(248);
  for (int i = 0; i < 4; ++i) {
    record[i] = static_cast<std::uint8_t>(offset >> (8 * i));
    record[4 + i] = static_cast<std::uint8_t>(text.size() >> (8 * i));
  }
  record[10] = static_cast<std::uint8_t>(attribute);
  const std::uint8_t stamp[] = {0x01, 0x86, 0x65, 0x70, 0xE4, 0x80};  // 5 Mar 1995 14:07:09
  std::copy(std::begin(stamp), std::end(stamp), record.begin() + 27);
  Put(record, 41, from, 30);
  Put(record, 106, to, 30);
  Put(record, 137, subject, 72);
  Write(base.string() + ".MTX", text, true);
  Write(base.string() + ".IDX", record, true);
}

struct Fixture {
  std::filesystem::path root;
  news::Settings settings;
  news::BbsPlaces places;
  std::unique_ptr<news::NumberingDb> db;
  std::unique_ptr<news::GroupStore> store;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "news-command-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    const auto bbs = root / "BBS";
    std::filesystem::create_directories(bbs / "SYSTEM");
    std::filesystem::create_directories(bbs / "MSGS");
    const auto config = records::DefaultSystemConfig("C:\\BBS", "12/25/26").Encode();
    Write(bbs / "QUILLATE.DAT", {config.begin(), config.end()});
    std::vector<std::uint8_t> boards;
    const char* names[][2] = {{"Public Board", "PUBLIC"}, {"Private Mail", "MAIL"}, {"HIDDEN-DESC", "HIDDEN"}};
    for (const auto& [description, base] : names) {
      records::BoardRecord board = records::DefaultBoards()[1];
      board.Description = description;
      board.BaseName = base;
      board.NetType = 0;
      const auto bytes = board.Encode();
      boards.insert(boards.end(), bytes.begin(), bytes.end());
      Write(bbs / "MSGS" / (std::string(base) + ".IDX"), {});
      Write(bbs / "MSGS" / (std::string(base) + ".MTX"), {});
    }
    Write(bbs / "SYSTEM" / "BOARDS.DAT", boards);
    const auto msgs = bbs / "MSGS";
    AddMessage(msgs / "PUBLIC", "Alice Smith", "All", "Hello", {"A public line.", ".", ".."}, 0);
    AddMessage(msgs / "PUBLIC", "Alice Smith", "Bob Jones", "SECRET-PRIVATE-BIT", {"SECRET-TEXT"}, 0x0001);
    AddMessage(msgs / "PUBLIC", "Carol White", "All", "Re: Hello", {"\x03" "4Colour\x03" "0 and \x82t\x82"}, 0);
    AddMessage(msgs / "MAIL", "Alice Smith", "Bob Jones", "SECRET-MAIL", {"SECRET-TEXT"}, 0);
    AddMessage(msgs / "MAIL", "Bob Jones", "Carol White", "For Carol", {"Yours to read."}, 0);
    AddMessage(msgs / "HIDDEN", "Alice Smith", "All", "SECRET-HIDDEN", {"SECRET-TEXT"}, 0);
    ::setenv("QUI_DRIVES", ("C=" + root.string()).c_str(), 1);
    ::setenv("QUI", "C:\\BBS", 1);
    settings.public_boards = {1};
    settings.private_boards = {2};
    settings.hidden_boards = {3};
    settings.names = {{1, "bbs.public"}, {2, "bbs.mail"}, {3, "secret.hidden"}};
    places = news::FindBbs();
    db = std::make_unique<news::NumberingDb>((root / "BBS" / "SYSTEM" / "QNEWS.DB").string(), "C:\\BBS\\SYSTEM\\QNEWS.DB");
    store = std::make_unique<news::GroupStore>(places, settings, *db, [](const std::string&) {});
  }
};

// An answer's first line begins with a status code; all of it is lines
// ended by CRLF, without a NUL or a bare CR. No secret is in it: neither the
// texts of the others' mail and of the hidden board, nor the hidden group's
// name, unless an error answer repeats what the client itself sent.
void CheckAnswer(std::string_view text, bool first_is_status, bool client_named_secrets) {
  if (text.empty()) return;
  Check(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  if (first_is_status) {
    Check(text.size() >= 5 && text[0] >= '1' && text[0] <= '5' && text[1] >= '0' && text[1] <= '9' &&
          text[2] >= '0' && text[2] <= '9');
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    Check(text[at] != '\0');
    if (text[at] == '\r') Check(at + 1 < text.size() && text[at + 1] == '\n');
  }
  if (first_is_status && client_named_secrets && text[0] >= '4') return;
  for (std::string_view secret : {"SECRET", "secret.hidden", "HIDDEN-DESC"})
    Check(text.find(secret) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  news::LoginGuard guard;
  news::Services services{*fixture.store,
                          [](std::string_view name, std::string_view password) -> std::optional<std::string> {
                            if (password == "carolpw" && (name == "Carol White" || name == "carol white"))
                              return std::string("Carol White");
                            return std::nullopt;
                          },
                          guard, true, [](const std::string&) {}};
  // A post is refused by quimail's lock or taken without being written, so
  // that the tree stays the same for every input.
  services.append = [mode](const news::BoardFiles&, const news::NewBoardMessage&, std::int64_t& record) {
    record = 0;
    return (mode & 4) ? news::AppendOutcome::Locked : news::AppendOutcome::Stored;
  };
  news::Session session(services, news::ClientInfo{"192.0.2.1:1119", "192.0.2.1", !(mode & 1), (mode & 2) != 0});
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string folded(input);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool named = folded.find("secret") != std::string::npos || folded.find("hidden-desc") != std::string::npos;
  CheckAnswer(session.Greeting().text, true, named);
  news::LineSplitter splitter;
  splitter.Feed(input);
  splitter.Feed("\r\n");
  std::string line, chunk;
  bool too_long = false;
  const news::Limits limits;
  for (int lines = 0; lines < 4096; ++lines) {
    const bool receiving = session.ReceivingArticle();
    if (!splitter.Next(receiving ? limits.article_line + 2 : limits.command_line, line, too_long)) break;
    const news::Reply reply = session.Line(line, too_long);
    CheckAnswer(reply.text, true, named);
    std::size_t pieces = 0;
    while (session.More(chunk)) {
      CheckAnswer(chunk, false, named);
      Check(++pieces < 100000);
    }
    if (reply.then == news::Reply::Then::Close || session.Flooded()) break;
    if (reply.then == news::Reply::Then::StartTls) session.TlsStarted();
  }
  return 0;
}

#else

#include <cstddef>
#include <cstdint>

// Built before the news server's session exists: nothing to exercise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#endif
