// How board messages look as articles: one table of messages, each with the
// header lines and body lines a newsreader must get.
#include <map>

#include "news_fixture.h"

namespace news_test {
namespace {

using news::Session;

class ArticleMapping : public NewsTree {
 protected:
  // The head of article `number` of bbs.general as a map, and its body lines.
  std::map<std::string, std::string> Head(Session& session, int number, std::string* whole = nullptr) {
    const std::string text = Ask(session, "ARTICLE " + std::to_string(number));
    if (whole) *whole = text;
    std::map<std::string, std::string> head;
    for (const std::string& line : BodyLines(text)) {
      if (line.empty()) break;
      head[line.substr(0, line.find(':'))] = line.substr(line.find(": ") + 2);
    }
    return head;
  }
  std::vector<std::string> Body(Session& session, int number) {
    const std::vector<std::string> lines = BodyLines(Ask(session, "BODY " + std::to_string(number)));
    return lines;
  }
};

TEST_F(ArticleMapping, HeadersAndBodiesOfTheTable) {
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  struct Case {
    const char* what;
    Message message;
    std::map<std::string, std::string> headers;  // expected values
    std::vector<std::string> body;                 // expected body lines as sent
  };
  const std::string long_line(255, 'x');
  const std::string subject72 = std::string(70, 's') + "72";
  Message box;
  box.from = "Jos\x82 M\x81ller";
  box.to = "Ren\x82";
  box.subject = "Caf\x82 \xC9\xCD\xBB";
  box.lines = {"\xC9\xCD\xCD\xBB", "\xBA na\x8Bve \xBA", "\xC8\xCD\xCD\xBC"};
  Message colours;
  colours.subject = "\x03\x04Red ^7subject";
  colours.lines = {"\x03\x04Red ^7text |12bar", ".starts with a dot", "."};
  colours.point = 5;
  colours.written = {1995, 7, 5, 14, 7, 9, 0};
  Message wide;
  wide.lines = {long_line};
  wide.subject = subject72;
  Message empty;
  empty.lines = {};
  empty.from = "Sysop";
  Message reply1, reply2;
  reply1.subject = "Re: Hello";
  reply1.reply_to = 7;  // the empty message
  reply2.subject = "Re: Re: Hello";
  reply2.reply_to = 8;
  const std::vector<Case> cases = {
      {"CP437 box drawing and accented letters", box,
       {{"From", "=?UTF-8?B?Sm9zw6kgTcO8bGxlcg==?= <Jos_M_ller@f3.n2.z1.fidonet.org>"},
        {"Subject", "=?UTF-8?B?Q2Fmw6kg4pWU4pWQ4pWX?="},
        {"X-Comment-To", "=?UTF-8?B?UmVuw6k=?="},
        {"Date", "Sun, 05 Mar 1995 14:07:09 +0100"},
        {"Lines", "3"}},
       {"╔══╗", "║ naïve ║", "╚══╝"}},
      {"colour codes, dots, a point address, summer time", colours,
       {{"From", "John Doe <John_Doe@p5.f3.n2.z1.fidonet.org>"},
        {"Subject", "Red subject"},
        {"Date", "Wed, 05 Jul 1995 14:07:09 +0200"},
        {"Lines", "3"}},
       {"Red text |12bar", "..starts with a dot", ".."}},
      {"a 255-character line and a 72-character subject", wide, {{"Subject", subject72}, {"Lines", "1"}}, {long_line}},
      {"an empty text", empty, {{"From", "Sysop <Sysop@f3.n2.z1.fidonet.org>"}, {"Lines", "0"}}, {}},
      {"a reply", reply1, {{"References", "<7.general@qnews.invalid>"}}, {"Hello there"}},
      {"the reply to the reply", reply2,
       {{"References", "<7.general@qnews.invalid> <8.general@qnews.invalid>"}}, {"Hello there"}},
  };
  for (const char* filler : {"One", "Two", "Three"}) {  // so that positions and numbers differ after a pack
    Message message;
    message.subject = filler;
    Append("GENERAL", message);
  }
  for (const Case& c : cases) Append("GENERAL", c.message);
  Session& session = Connect("reader");
  ASSERT_EQ(Ask(session, "GROUP bbs.general"), "211 9 1 9 bbs.general\r\n");
  // The first filler is packed away: every position moves, no number or thread does.
  Pack("GENERAL", {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(Ask(session, "GROUP bbs.general"), "211 8 2 9 bbs.general\r\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const int number = static_cast<int>(i) + 4;
    std::string whole;
    const auto head = Head(session, number, &whole);
    for (const auto& [name, value] : cases[i].headers) EXPECT_EQ(head.at(name), value) << name;
    EXPECT_EQ(head.at("Message-ID"), "<" + std::to_string(number) + ".general@qnews.invalid>");
    EXPECT_EQ(head.at("Newsgroups"), "bbs.general");
    EXPECT_EQ(head.at("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(head.count("Path"), 1u);
    // Bytes: the article's octets as sent, less the first line, the dot
    // and the dots doubled at line starts.
    std::size_t stuffed = 0;
    for (const std::string& line : BodyLines(whole)) stuffed += !line.empty() && line[0] == '.';
    const std::size_t octets = whole.size() - whole.find("\r\n") - 2 - 3 - stuffed;
    EXPECT_EQ(head.at("Bytes"), std::to_string(octets));
    EXPECT_EQ(Body(session, number), cases[i].body);
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST_F(ArticleMapping, OverviewAgreesWithTheHeaders) {
  Append("GENERAL", Message{});
  Message reply;
  reply.subject = "Caf\x82";
  reply.reply_to = 1;
  Append("GENERAL", reply);
  Session& session = Connect("reader");
  Ask(session, "GROUP bbs.general");
  EXPECT_EQ(Ask(session, "LIST OVERVIEW.FMT"),
            "215 list follows\r\nSubject:\r\nFrom:\r\nDate:\r\nMessage-ID:\r\nReferences:\r\nBytes:\r\nLines:\r\n.\r\n");
  const auto lines = BodyLines(Ask(session, "XOVER 1-2"));
  ASSERT_EQ(lines.size(), 2u);
  const std::string head = Ask(session, "HEAD 2");
  const std::string bytes = head.substr(head.find("Bytes: ") + 7, head.find("\r\n", head.find("Bytes: ")) -
                                                                     head.find("Bytes: ") - 7);
  EXPECT_EQ(lines[1], "2\t=?UTF-8?B?Q2Fmw6k=?=\tJohn Doe <John_Doe@f3.n2.z1.fidonet.org>\t" +
                          std::string(head.substr(head.find("Date: ") + 6, 31)) +
                          "\t<2.general@qnews.invalid>\t<1.general@qnews.invalid>\t" + bytes + "\t1");
}

TEST(ArticleFormat, EncodedWordsStayShortAndSplitNoCharacter) {
  const std::string text = std::string(40, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(40, 'b');
  const std::string encoded = news::EncodedWords(text);
  std::size_t words = 0;
  for (std::size_t at = 0; at < encoded.size();) {
    std::size_t end = encoded.find(' ', at);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - at, 75u);
    ++words;
    at = end + 1;
  }
  EXPECT_EQ(words, 2u);
  EXPECT_EQ(news::EncodedWords("plain text"), "plain text");
  EXPECT_EQ(news::EncodedWords("=?x?="), "=?UTF-8?B?PT94Pz0=?=");
}

}  // namespace
}  // namespace news_test
