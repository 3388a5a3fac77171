// The news server's conversation on arbitrary client bytes: the input is cut
// into lines as a connection cuts it and fed to one session over a small
// tree (one public board of three messages, one private message). Every
// answer must be whole CRLF lines with a three-digit code first, every long
// answer must end with its dot line, and no answer may hold a bare CR or LF.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/message_base_input.h"
#include "mail/message_base.h"
#include "news/group_store.h"
#include "news/line_splitter.h"
#include "news/session.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace {

using fuzz::Check;

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename Array>
std::string Text(const Array& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The tree, made once per process in a directory of its own.
struct Tree {
  Tree() {
    dir = (std::filesystem::temp_directory_path() / ("qnews-fuzz-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(dir);
    records::SystemConfig config;
    config.SystemPath = dir;
    config.MessagePath = dir;
    Put(dir + "QUILLATE.DAT", Text(config.Encode()));
    records::BoardRecord board;
    board.BaseName = "GENERAL";
    board.Description = "General";
    board.NetType = 1;
    Put(dir + "BOARDS.DAT", Text(board.Encode()));
    std::string index, text;
    for (int n = 0; n < 4; ++n) {
      mail::MessageIndexRecord record;
      record.TextOffset = static_cast<std::int32_t>(text.size());
      const std::string line = n == 1 ? "" : ".line \x03\x04" + std::to_string(n) + " \xC9\xCD";
      text += std::string("\xFF") + static_cast<char>(line.size()) + line;
      record.TextLength = static_cast<std::int32_t>(line.size() + 2);
      record.FromName = n == 3 ? "Fuzzer" : "Someone";
      record.ToName = "All";
      record.Subject = "Subject \x82 " + std::to_string(n);
      record.Attribute = n == 3 ? 1 : 0;
      record.ReplyTo = n == 2 ? 1 : 0;
      index += Text(record.Encode());
    }
    Put(dir + "GENERAL.IDX", index);
    Put(dir + "GENERAL.MTX", text);
    ::setenv("QUI", dir.c_str(), 1);
    ::unsetenv("QUI_DRIVES");
    places = news::FindBbs();
    db = std::make_unique<news::NumberingDb>(dir + "QNEWS.DB", "QNEWS.DB");
    store = std::make_unique<news::GroupStore>(places, settings, *db, [](const std::string&) {});
    services = std::make_unique<news::Services>(news::Services{
        *store,
        [](std::string_view name, std::string_view password) -> std::optional<std::string> {
          if (name == "fuzzer" && password == "pw") return std::string("Fuzzer");
          return std::nullopt;
        },
        guard, false, [](const std::string&) {}});
    // Posts are read by the server's own reader and never stored.
    services->append = [](const news::BoardFiles&, const news::NewBoardMessage&, std::int64_t& record) {
      record = 0;
      return news::AppendOutcome::Locked;
    };
  }

  ~Tree() {
    services.reset();
    store.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string dir;
  news::Settings settings;
  news::BbsPlaces places;
  std::unique_ptr<news::NumberingDb> db;
  std::unique_ptr<news::GroupStore> store;
  news::LoginGuard guard;
  std::unique_ptr<news::Services> services;
};

void CheckLines(const std::string& text) {
  if (text.empty()) return;
  Check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r') Check(at + 1 < text.size() && text[at + 1] == '\n');
    if (text[at] == '\n') Check(at > 0 && text[at - 1] == '\r');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tree tree;
  news::Session session(*tree.services, news::ClientInfo{"fuzz:1", "fuzz", (size & 1) == 0, false});
  CheckLines(session.Greeting().text);
  news::LineSplitter splitter;
  splitter.Feed(std::string_view(reinterpret_cast<const char*>(data), size));
  splitter.Feed("\r\n.\r\n");  // a post the input began ends here
  std::string line, more;
  bool too_long = false;
  while (splitter.Next(session.ReceivingArticle() ? 1000 : 512, line, too_long)) {
    const news::Reply reply = session.Line(line, too_long);
    CheckLines(reply.text);
    if (!reply.text.empty()) Check(reply.text.size() >= 3 && std::isdigit(static_cast<unsigned char>(reply.text[0])));
    std::string all = reply.text;
    bool continued = false;
    while (session.More(more)) {
      all += more;
      continued = true;
    }
    CheckLines(all);
    if (continued) Check(all.size() >= 3 && all.compare(all.size() - 3, 3, ".\r\n") == 0);
    if (reply.then == news::Reply::Then::Close) break;
  }
  return 0;
}
