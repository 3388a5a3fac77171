// A BBS tree for the news server's tests: QUILLATE.DAT, BOARDS.DAT with a
// private board and a networked one, message bases written record by record,
// the numbering database, and a session to talk to with fakes for the steps
// of logging in and posting.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mail/message_base.h"
#include "mail/text.h"
#include "news/group_store.h"
#include "news/session.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace news_test {

using namespace news;  // NOLINT: the tests speak of the server's own types



// A message as the test writes it into a board.
struct Message {
  std::string from = "John Doe";
  std::string to = "All";
  std::string subject = "Hello";
  std::vector<std::string> lines = {"Hello there"};
  std::uint16_t flags = 0;
  std::uint16_t attribute = 0;
  std::uint16_t reply_to = 0;
  std::uint16_t zone = 1, net = 2, node = 3, point = 0;
  mail::DateTimeParts written{1995, 3, 5, 14, 7, 9, 0};
};

class NewsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qnews-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("QUI", root_.c_str(), 1);
    ::unsetenv("QUI_DRIVES");
    ::unsetenv("QUI_NEWCASE");
    ::unsetenv("QUI_CHARSET");
    records::SystemConfig config;
    config.SystemPath = root_ + "/";
    config.MessagePath = root_ + "/";
    Write("QUILLATE.DAT", config.Encode());
    WriteBoards({{"Private E-Mail", "PRIVATE", 0}, {"General \x03\x01Messages \x82", "GENERAL", 1}});
    settings.anonymous_boards.clear();
  }

  void TearDown() override {
    sessions_.clear();
    store_.reset();
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    ::unsetenv("QUI");
  }

  struct Board {
    std::string description;
    std::string base;
    std::uint16_t net_type;
  };
  void WriteBoards(const std::vector<Board>& boards) {
    std::vector<std::uint8_t> all;
    for (const Board& board : boards) {
      records::BoardRecord record;
      record.Description = board.description;
      record.BaseName = board.base;
      record.NetType = board.net_type;
      const auto bytes = record.Encode();
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    Write("BOARDS.DAT", all);
  }

  template <typename Bytes>
  void Write(const std::string& name, const Bytes& bytes, bool append = false) {
    std::ofstream out(root_ + "/" + name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string Read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Appends a message to BASE.IDX/.MTX as the BBS does: text first, then the record.
  void Append(const std::string& base, const Message& message) {
    const std::string text_name = base + ".MTX";
    std::string lines;
    for (const std::string& line : message.lines) {
      lines.push_back('\xFF');
      lines.push_back(static_cast<char>(line.size()));
      lines += line;
    }
    mail::MessageIndexRecord record;
    record.TextOffset = static_cast<std::int32_t>(Read(text_name).size());
    record.TextLength = static_cast<std::int32_t>(lines.size());
    record.Flags = message.flags;
    record.Attribute = message.attribute;
    record.ReplyTo = message.reply_to;
    record.StoredStamp = mail::PackStamp(message.written);
    record.WrittenStamp = mail::PackStamp(message.written);
    record.OrigZone = message.zone;
    record.OrigNet = message.net;
    record.OrigNode = message.node;
    record.OrigPoint = message.point;
    record.FromName = message.from;
    record.ToName = message.to;
    record.Subject = message.subject;
    Write(text_name, lines, true);
    Write(base + ".IDX", record.Encode(), true);
  }

  // Sets the Flags of record `n` in place, as the BBS or quimail does.
  void SetFlags(const std::string& base, std::size_t n, std::uint16_t flags) {
    std::string index = Read(base + ".IDX");
    index[n * 248 + 8] = static_cast<char>(flags & 0xFF);
    index[n * 248 + 9] = static_cast<char>(flags >> 8);
    Write(base + ".IDX", index);
  }

  // Rewrites the base as PACK does: the records whose number is in `keep`,
  // texts copied one after another into new files put in the old ones' place.
  void Pack(const std::string& base, const std::vector<std::size_t>& keep) {
    const std::string index = Read(base + ".IDX");
    const std::string text = Read(base + ".MTX");
    std::string new_index, new_text;
    for (std::size_t n : keep) {
      auto record = mail::MessageIndexRecord::Decode(
          std::span(reinterpret_cast<const std::uint8_t*>(index.data()) + n * 248, 248));
      const std::string lines = text.substr(static_cast<std::size_t>(record.TextOffset),
                                            static_cast<std::size_t>(record.TextLength));
      record.TextOffset = static_cast<std::int32_t>(new_text.size());
      new_text += lines;
      const auto bytes = record.Encode();
      new_index.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Write(base + ".ID$", new_index);
    Write(base + ".MT$", new_text);
    std::filesystem::rename(root_ + "/" + base + ".ID$", root_ + "/" + base + ".IDX");
    std::filesystem::rename(root_ + "/" + base + ".MT$", root_ + "/" + base + ".MTX");
  }

  // The server's side, made anew by Restart (as after a restart of q-news).
  GroupStore& Store() {
    if (!store_) {
      places_ = FindBbs();
      db_ = std::make_unique<NumberingDb>(root_ + "/QNEWS.DB", "QNEWS.DB");
      store_ = std::make_unique<GroupStore>(places_, settings, *db_, [this](const std::string& line) {
        log.push_back(line);
      });
      services_ = std::make_unique<Services>(Services{
          *store_,
          [](std::string_view name, std::string_view password) -> std::optional<std::string> {
            if (password != "secret") return std::nullopt;
            if (name == "reader" || name == "Reader") return std::string("Reader");
            if (name == "other") return std::string("Other");
            return std::nullopt;
          },
          guard_, false, [this](const std::string& line) { log.push_back(line); }});
      services_->read_post = [this](std::string_view article) { return FakeReadPost(article); };
      services_->append = [this](const BoardFiles& files, const NewBoardMessage& message, std::int64_t& record) {
        appended.push_back(message);
        if (locked) return AppendOutcome::Locked;
        Message stored;
        stored.from = message.from_name;
        stored.to = message.to_name.empty() ? "All" : message.to_name;
        stored.subject = message.subject;
        stored.lines = message.lines;
        stored.reply_to = message.reply_to;
        Append(files.base_name, stored);
        record = static_cast<std::int64_t>(Read(files.base_name + ".IDX").size() / 248) - 1;
        return AppendOutcome::Stored;
      };
    }
    return *store_;
  }

  void Restart() {
    sessions_.clear();
    store_.reset();
    db_.reset();
  }

  // A new session from `host` (loopback unless told), logged in when `user` is set.
  Session& Connect(std::optional<std::string> user = std::nullopt, bool loopback = true) {
    Store();
    sessions_.push_back(std::make_unique<Session>(*services_, ClientInfo{"test:1", "test", loopback, false}));
    Session& session = *sessions_.back();
    session.Greeting();
    if (user) {
      Ask(session, "AUTHINFO USER " + *user);
      EXPECT_EQ(Ask(session, "AUTHINFO PASS secret").substr(0, 3), "281");
    }
    return session;
  }

  // Everything the session answers to one line, long answers whole.
  static std::string Ask(Session& session, const std::string& line) {
    std::string text = session.Line(line, false).text;
    std::string more;
    while (session.More(more)) text += more;
    return text;
  }

  // A small article reader for the session's tests: the headers the board
  // keeps and the body lines as they are.
  static PostedMessage FakeReadPost(std::string_view article) {
    PostedMessage posted;
    const std::size_t split = article.find("\r\n\r\n");
    std::string_view head = article.substr(0, split);
    for (std::size_t at = 0; at < head.size();) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string_view::npos) end = head.size();
      const std::string_view line = head.substr(at, end - at);
      const std::size_t colon = line.find(": ");
      const std::string_view name = line.substr(0, colon), value = line.substr(colon + 2);
      if (name == "Newsgroups") {
        for (std::size_t from = 0; from <= value.size();) {
          std::size_t comma = value.find(',', from);
          if (comma == std::string_view::npos) comma = value.size();
          posted.newsgroups.emplace_back(value.substr(from, comma - from));
          from = comma + 1;
        }
      }
      if (name == "Subject") posted.subject = value;
      if (name == "X-Comment-To") posted.to_name = value;
      if (name == "References") posted.references.emplace_back(value.substr(value.rfind(' ') + 1));
      at = end + 2;
    }
    std::string_view body = split == std::string_view::npos ? "" : article.substr(split + 4);
    while (!body.empty()) {
      const std::size_t end = body.find("\r\n");
      posted.lines.emplace_back(body.substr(0, end));
      body.remove_prefix(end + 2);
    }
    if (posted.newsgroups.empty()) throw PostError("no Newsgroups: header");
    return posted;
  }

  Settings settings;
  std::vector<std::string> log;
  std::vector<NewBoardMessage> appended;
  bool locked = false;

 private:
  std::string root_;
  BbsPlaces places_;
  std::unique_ptr<NumberingDb> db_;
  std::unique_ptr<GroupStore> store_;
  LoginGuard guard_;
  std::unique_ptr<Services> services_;
  std::vector<std::unique_ptr<Session>> sessions_;
};

// The lines of a multi-line answer between its first line and the dot.
inline std::vector<std::string> BodyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = text.find("\r\n") + 2;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (!lines.empty() && lines.back() == ".") lines.pop_back();
  return lines;
}

}  // namespace news_test
