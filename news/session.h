// One NNTP conversation, independent of sockets: lines in, answers out. The
// connection feeds it the client's lines (line ends removed) and sends what
// it answers, in pieces for long listings so that memory stays bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "news/access.h"
#include "news/board_append.h"
#include "news/group_store.h"
#include "news/login_guard.h"
#include "news/post_reader.h"

namespace news {

using AppendFn = std::function<AppendOutcome(const BoardFiles&, const NewBoardMessage&, std::int64_t&)>;
using VerifyFn = std::function<std::optional<std::string>(std::string_view name, std::string_view password)>;
using ReadPostFn = std::function<PostedMessage(std::string_view article)>;

// What every session of one server shares: the boards, the logins, the
// log, and the steps of a post (the server's own, or a test's).
struct Services {
  GroupStore& store;
  VerifyFn verify;
  LoginGuard& guard;
  bool tls_offered = false;  // STARTTLS can be offered (a certificate and key are set)
  LogFn log;
  ReadPostFn read_post = ReadPost;
  AppendFn append = AppendToBoard;
};

struct ClientInfo {
  std::string address;  // "127.0.0.1:40000", for the log
  std::string host;     // the address without the port, for the login guard
  bool loopback = true;
  bool tls = false;     // the connection is encrypted
};

struct Reply {
  std::string text;  // whole lines, each ended with CRLF
  std::chrono::milliseconds delay{0};  // wait this long before sending it
  enum class Then { Continue, Close, StartTls } then = Then::Continue;
};

class Session {
 public:
  Session(Services& services, ClientInfo client);

  Reply Greeting();
  // One line from the client without its CRLF; `too_long` when it was cut
  // at the length limit.
  Reply Line(std::string_view line, bool too_long);
  // The next piece of a long answer; false once it is all sent.
  bool More(std::string& out);
  // True while an article is being received (a POST in progress).
  bool ReceivingArticle() const { return receiving_; }
  // The article received so far went past the limit by far: close.
  bool Flooded() const { return flooded_; }
  // After STARTTLS's 382 the connection is encrypted.
  void TlsStarted();
  const Reader& ReaderOf() const { return reader_; }
  int Commands() const { return commands_; }

 private:
  using Words = std::vector<std::string>;
  using Producer = std::function<bool(std::string&)>;

  Reply Command(std::string_view line);
  Reply Dispatch(const std::string& verb, const Words& words);
  Reply Refused(int code, std::string_view text, std::string_view verb) const;
  static Reply Text412();
  bool ReadingAllowed() const;

  // session.cpp
  Reply Capabilities();
  Reply ModeReader(const Words& words);
  Reply Date();
  Reply Help();
  Reply AuthInfo(const Words& words);
  Reply StartTls();
  // session_groups.cpp
  Reply List(const Words& words);
  Reply SelectGroup(const Words& words, bool listing);
  Reply NewGroups(const Words& words);
  Reply NewNews(const Words& words);
  // session_articles.cpp
  Reply Article(const std::string& verb, const Words& words);
  Reply Step(bool forward);
  Reply Over(const Words& words);
  Reply Hdr(const std::string& verb, const Words& words);
  // session_post.cpp
  Reply Post();
  Reply ArticleLine(std::string_view line, bool too_long);
  Reply FinishPost();

  // The selected group, read up to date; nullptr when none is selected or
  // it is no longer served to this reader.
  Group* Current();
  Group* Visible(std::string_view name);
  struct Found {
    Group* group = nullptr;
    std::optional<ArticleInfo> info;
    int error = 0;  // 412, 420, 423 or 430 when not found
  };
  // The article named by an ARTICLE/HEAD/BODY/STAT/OVER/HDR argument
  // (nothing: the current article).
  Found Locate(const Words& words, std::size_t at);
  Found ByMessageId(const std::string& id);
  // Visible live articles numbered first..last, fed `per` at a time.
  Producer Articles(Group& group, std::int64_t first, std::int64_t last,
                    std::function<void(std::string&, const Group&, const ArticleInfo&)> line);
  Reply MultiLine(std::string first_line, Producer producer);

  Services& services_;
  ClientInfo client_;
  Reader reader_;
  std::optional<std::string> pending_user_;  // AUTHINFO USER given, PASS awaited
  std::string group_;                        // the selected group's name
  std::int64_t current_ = 0;                 // the current article number, 0 for none
  Producer more_;
  int commands_ = 0;

  // POST in progress.
  bool receiving_ = false;
  bool flooded_ = false;
  bool article_too_long_ = false;
  std::size_t article_received_ = 0;
  std::string article_;
};

// Parses an article range ("n", "n-", "n-m"); nullopt when it is none.
std::optional<std::pair<std::int64_t, std::int64_t>> ParseRange(std::string_view text);

}  // namespace news
