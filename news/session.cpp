#include "news/session.h"

#include <cctype>
#include <ctime>

#include "console/program_info.h"
#include "dos/error.h"

namespace news {
namespace {

std::string Upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

Reply Text(std::string text) { return Reply{std::move(text) + "\r\n"}; }

// Commands that read or post: refused before TLS on a connection from
// outside the loopback range.
bool IsReading(const std::string& verb) {
  static const char* const reading[] = {"LIST",  "GROUP", "LISTGROUP", "ARTICLE", "HEAD",     "BODY",
                                        "STAT",  "NEXT",  "LAST",      "OVER",    "XOVER",    "HDR",
                                        "XHDR",  "NEWGROUPS", "NEWNEWS", "POST"};
  for (const char* word : reading) {
    if (verb == word) return true;
  }
  return false;
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> ParseRange(std::string_view text) {
  auto number = [](std::string_view digits, std::int64_t& out) {
    if (digits.empty() || digits.size() > 16) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  const std::size_t dash = text.find('-');
  std::int64_t first = 0, last = 0;
  if (!number(text.substr(0, dash), first)) return std::nullopt;
  if (dash == std::string_view::npos) return std::pair(first, first);
  if (dash + 1 == text.size()) return std::pair(first, INT64_MAX);
  if (!number(text.substr(dash + 1), last)) return std::nullopt;
  return std::pair(first, last);
}

Session::Session(Services& services, ClientInfo client) : services_(services), client_(std::move(client)) {}

Reply Session::Greeting() { return Text("200 q-news " + std::string(console::ProgramVersion) + " ready, posting allowed after login"); }

void Session::TlsStarted() { client_.tls = true; }

bool Session::ReadingAllowed() const { return client_.loopback || client_.tls; }

Reply Session::Refused(int code, std::string_view text, std::string_view verb) const {
  services_.log(client_.address + ": " + std::string(verb) + " refused: " + std::to_string(code) + " " +
                std::string(text));
  return Text(std::to_string(code) + " " + std::string(text));
}

Reply Session::Line(std::string_view line, bool too_long) {
  try {
    if (receiving_) return ArticleLine(line, too_long);
    ++commands_;
    more_ = nullptr;
    if (too_long) return Refused(501, "command line too long", "a command");
    return Command(line);
  } catch (const dos::RuntimeError& error) {
    services_.log(client_.address + ": " + dos::RuntimeErrorLine(error));
    return Text("403 the board cannot be read now: " + std::string(dos::DosErrorText(error.Error())));
  } catch (const BbsError& error) {
    services_.log(client_.address + ": " + error.what());
    return Text("403 the board list cannot be read now");
  } catch (const DatabaseError& error) {
    services_.log(client_.address + ": " + error.what());
    return Text("403 the numbering database cannot be used now");
  } catch (const std::exception& error) {
    receiving_ = false;
    services_.log(client_.address + ": request failed: " + error.what());
    return Text("403 internal fault: " + std::string(error.what()));
  }
}

Reply Session::Command(std::string_view line) {
  const Words words = SplitWords(line);
  if (words.empty()) return Refused(500, "no command given", "an empty line");
  const std::string verb = Upper(words[0]);
  if (IsReading(verb) && !ReadingAllowed()) {
    return Refused(483, "encryption required: use STARTTLS or the TLS port first", verb);
  }
  return Dispatch(verb, words);
}

Reply Session::Dispatch(const std::string& verb, const Words& words) {
  if (verb == "CAPABILITIES") return Capabilities();
  if (verb == "MODE") return ModeReader(words);
  if (verb == "QUIT") return Reply{"205 closing connection\r\n", {}, Reply::Then::Close};
  if (verb == "DATE") return Date();
  if (verb == "HELP") return Help();
  if (verb == "AUTHINFO") return AuthInfo(words);
  if (verb == "STARTTLS") return StartTls();
  if (verb == "LIST") return List(words);
  if (verb == "GROUP") return SelectGroup(words, false);
  if (verb == "LISTGROUP") return SelectGroup(words, true);
  if (verb == "NEWGROUPS") return NewGroups(words);
  if (verb == "NEWNEWS") return NewNews(words);
  if (verb == "ARTICLE" || verb == "HEAD" || verb == "BODY" || verb == "STAT") return Article(verb, words);
  if (verb == "NEXT") return Step(true);
  if (verb == "LAST") return Step(false);
  if (verb == "OVER" || verb == "XOVER") return Over(words);
  if (verb == "HDR" || verb == "XHDR") return Hdr(verb, words);
  if (verb == "POST") return Post();
  return Refused(500, "unknown command", verb.substr(0, 32));
}

Reply Session::MultiLine(std::string first_line, Producer producer) {
  more_ = std::move(producer);
  return Text(std::move(first_line));
}

bool Session::More(std::string& out) {
  out.clear();
  if (!more_) return false;
  try {
    if (more_(out)) return true;
  } catch (const std::exception& error) {
    // Past the first line the answer cannot change its code: it ends here.
    services_.log(client_.address + ": a listing stopped: " + error.what());
  }
  more_ = nullptr;
  out.append(".\r\n");
  return true;
}

Reply Session::Capabilities() {
  std::string text = "101 capability list follows\r\nVERSION 2\r\nIMPLEMENTATION q-news " +
                     std::string(console::ProgramVersion) + "\r\nREADER\r\n";
  if (reader_.user_name) text += "POST\r\n";
  text += "LIST ACTIVE ACTIVE.TIMES NEWSGROUPS OVERVIEW.FMT HEADERS\r\nNEWNEWS\r\nOVER MSGID\r\nHDR\r\n";
  if (!reader_.user_name && ReadingAllowed()) text += "AUTHINFO USER\r\n";
  if (services_.tls_offered && !client_.tls && !reader_.user_name) text += "STARTTLS\r\n";
  text += ".\r\n";
  return Reply{text};
}

Reply Session::ModeReader(const Words& words) {
  if (words.size() != 2 || Upper(words[1]) != "READER") return Refused(501, "only MODE READER is known", "MODE");
  return Text("200 reader mode, posting allowed after login");
}

Reply Session::Date() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "111 %Y%m%d%H%M%S", &utc);
  return Text(text);
}

Reply Session::Help() {
  return Reply{
      "100 help text follows\r\n"
      "  ARTICLE|HEAD|BODY|STAT [number|<message-id>]\r\n"
      "  AUTHINFO USER name | AUTHINFO PASS password\r\n"
      "  CAPABILITIES\r\n"
      "  DATE\r\n"
      "  GROUP group\r\n"
      "  HDR|XHDR header [range|<message-id>]\r\n"
      "  HELP\r\n"
      "  LAST | NEXT\r\n"
      "  LIST [ACTIVE|ACTIVE.TIMES|NEWSGROUPS [wildmat]|OVERVIEW.FMT|HEADERS]\r\n"
      "  LISTGROUP [group [range]]\r\n"
      "  MODE READER\r\n"
      "  NEWGROUPS yyyymmdd hhmmss [GMT]\r\n"
      "  NEWNEWS wildmat yyyymmdd hhmmss [GMT]\r\n"
      "  OVER|XOVER [range|<message-id>]\r\n"
      "  POST\r\n"
      "  QUIT\r\n"
      "  STARTTLS\r\n"
      ".\r\n"};
}

Reply Session::AuthInfo(const Words& words) {
  if (words.size() < 3) return Refused(501, "AUTHINFO USER name or AUTHINFO PASS password", "AUTHINFO");
  const std::string kind = Upper(words[1]);
  if (kind != "USER" && kind != "PASS") return Refused(501, "only AUTHINFO USER and PASS are known", "AUTHINFO");
  if (!ReadingAllowed()) return Refused(483, "encryption required: use STARTTLS first", "AUTHINFO");
  if (reader_.user_name) return Refused(502, "already logged in", "AUTHINFO");
  // A name or password may hold spaces: the rest of the line is taken.
  std::string value = words[2];
  for (std::size_t i = 3; i < words.size(); ++i) value += " " + words[i];
  if (kind == "USER") {
    pending_user_ = value;
    return Text("381 password required");
  }
  if (!pending_user_) return Refused(482, "AUTHINFO USER first", "AUTHINFO PASS");
  const std::string name = *pending_user_;
  pending_user_.reset();
  const auto now = LoginGuard::Clock::now();
  if (services_.guard.LockedOut(client_.host, now)) {
    return Refused(481, "authentication failed", "AUTHINFO PASS");
  }
  if (const auto user = services_.verify(name, value)) {
    reader_.user_name = *user;
    services_.log(client_.address + ": logged in as " + *user);
    return Text("281 authentication accepted");
  }
  bool locked = false;
  const std::chrono::milliseconds delay = services_.guard.RecordFailure(client_.host, now, locked);
  if (locked) services_.log(client_.address + ": locked out for 10 minutes after 5 failed logins");
  Reply reply = Refused(481, "authentication failed", "AUTHINFO PASS");
  reply.delay = delay;
  return reply;
}

Reply Session::StartTls() {
  if (!services_.tls_offered) return Refused(502, "STARTTLS is not offered here", "STARTTLS");
  if (client_.tls || reader_.user_name) return Refused(502, "the connection cannot be encrypted now", "STARTTLS");
  return Reply{"382 continue with TLS negotiation\r\n", {}, Reply::Then::StartTls};
}

}  // namespace news
