// The command table: each command's answer code in the states that matter,
// logging in, posting, and what a connection from outside loopback may do.
#include "news/line_splitter.h"
#include "news/wildmat.h"
#include "news_fixture.h"

namespace news_test {
namespace {

class Commands : public NewsTree {
 protected:
  void SetUp() override {
    NewsTree::SetUp();
    for (int n = 1; n <= 3; ++n) {
      Message message;
      message.subject = "Message " + std::to_string(n);
      Append("GENERAL", message);
    }
  }
  static std::string Code(const std::string& text) { return text.substr(0, 3); }
};

TEST_F(Commands, AnswerCodes) {
  Session& session = Connect("reader");
  struct Step {
    const char* line;
    const char* code;
  };
  const std::vector<Step> steps = {
      {"FROB", "500"},
      {"", "500"},
      {"MODE READER", "200"},
      {"MODE STREAM", "501"},
      {"mode reader", "200"},
      {"DATE", "111"},
      {"HELP", "100"},
      {"CAPABILITIES", "101"},
      {"ARTICLE", "412"},
      {"ARTICLE 1", "412"},
      {"NEXT", "412"},
      {"OVER 1-3", "412"},
      {"XHDR subject 1-3", "412"},
      {"LISTGROUP", "412"},
      {"GROUP", "501"},
      {"GROUP bbs.nosuch", "411"},
      {"GROUP bbs.general extra", "501"},
      {"LIST", "215"},
      {"LIST ACTIVE bbs.*", "215"},
      {"LIST NEWSGROUPS", "215"},
      {"LIST ACTIVE.TIMES", "215"},
      {"LIST HEADERS", "215"},
      {"LIST DISTRIBUTIONS", "501"},
      {"GROUP bbs.general", "211"},
      {"STAT", "223"},
      {"LAST", "422"},
      {"NEXT", "223"},
      {"NEXT", "223"},
      {"NEXT", "421"},
      {"LAST", "223"},
      {"ARTICLE 9", "423"},
      {"ARTICLE x", "501"},
      {"ARTICLE 1 2", "501"},
      {"HEAD <1.general@qnews.invalid>", "221"},
      {"BODY <1.general@elsewhere>", "430"},
      {"BODY <9.general@qnews.invalid>", "430"},
      {"STAT <1.nosuch@qnews.invalid>", "430"},
      {"OVER", "224"},
      {"OVER 2-", "224"},
      {"OVER 7-9", "423"},
      {"OVER a-b", "501"},
      {"XOVER <3.general@qnews.invalid>", "224"},
      {"HDR subject 1-", "225"},
      {"XHDR subject 1-", "221"},
      {"HDR subject", "225"},
      {"HDR", "501"},
      {"LISTGROUP bbs.general 2-3", "211"},
      {"NEWGROUPS 19900101 000000 GMT", "231"},
      {"NEWGROUPS 900101 000000", "231"},
      {"NEWGROUPS 1990 000000", "501"},
      {"NEWNEWS bbs.* 19900101 000000 GMT", "230"},
      {"NEWNEWS bbs.* 19901301 000000", "501"},
      {"AUTHINFO PASS secret", "502"},
      {"STARTTLS", "502"},
      {"QUIT", "205"},
  };
  for (const Step& step : steps) EXPECT_EQ(Code(Ask(session, step.line)), step.code) << step.line;
}

TEST_F(Commands, ListingsOfGroupsAndArticles) {
  Session& session = Connect("reader");
  EXPECT_EQ(BodyLines(Ask(session, "LIST")),
            (std::vector<std::string>{"bbs.private 0 1 y", "bbs.general 3 1 y"}));
  EXPECT_EQ(BodyLines(Ask(session, "LIST ACTIVE *,!*.private")), (std::vector<std::string>{"bbs.general 3 1 y"}));
  EXPECT_EQ(BodyLines(Ask(session, "LIST NEWSGROUPS bbs.gen*")),
            (std::vector<std::string>{"bbs.general\tGeneral Messages é"}));
  EXPECT_EQ(Ask(session, "LISTGROUP bbs.general 2-"), "211 3 1 3 bbs.general list follows\r\n2\r\n3\r\n.\r\n");
  EXPECT_EQ(Ask(session, "NEWNEWS bbs.gen* 19900101 000000 GMT"),
            "230 list of new articles follows\r\n<1.general@qnews.invalid>\r\n<2.general@qnews.invalid>\r\n"
            "<3.general@qnews.invalid>\r\n.\r\n");
  EXPECT_EQ(Ask(session, "NEWNEWS bbs.general 20991231 000000"), "230 list of new articles follows\r\n.\r\n");
  EXPECT_EQ(Ask(session, "XHDR Subject <2.general@qnews.invalid>"), "221 headers follow\r\n0 Message 2\r\n.\r\n");
  EXPECT_EQ(Ask(session, "ARTICLE 2").substr(0, 40), "220 2 <2.general@qnews.invalid> article ");
}

TEST_F(Commands, LoggingIn) {
  Session& session = Connect();
  EXPECT_EQ(Code(Ask(session, "GROUP bbs.general")), "480");
  EXPECT_EQ(Code(Ask(session, "POST")), "480");
  EXPECT_EQ(BodyLines(Ask(session, "LIST")), std::vector<std::string>{});
  EXPECT_EQ(Code(Ask(session, "AUTHINFO PASS secret")), "482");
  EXPECT_EQ(Code(Ask(session, "AUTHINFO USER reader")), "381");
  EXPECT_EQ(Code(Ask(session, "AUTHINFO PASS wrong")), "481");
  EXPECT_EQ(Code(Ask(session, "AUTHINFO USER reader")), "381");
  EXPECT_EQ(Code(Ask(session, "AUTHINFO PASS secret")), "281");
  EXPECT_EQ(Code(Ask(session, "GROUP bbs.general")), "211");
  for (const std::string& line : log) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  EXPECT_EQ(Code(Ask(session, "AUTHINFO USER reader")), "502");
}

TEST_F(Commands, AnonymousBoardsAreReadWithoutLogin) {
  settings.anonymous_boards = {2};
  Session& session = Connect();
  EXPECT_EQ(BodyLines(Ask(session, "LIST")), (std::vector<std::string>{"bbs.general 3 1 n"}));
  EXPECT_EQ(Code(Ask(session, "GROUP bbs.general")), "211");
  EXPECT_EQ(Code(Ask(session, "GROUP bbs.private")), "480");
  settings.hidden_boards = {1};
  Restart();
  Session& again = Connect("reader");
  EXPECT_EQ(Code(Ask(again, "GROUP bbs.private")), "411");
}

TEST_F(Commands, OutsideLoopbackNothingIsReadBeforeTls) {
  Session& session = Connect(std::nullopt, false);
  for (const char* line : {"AUTHINFO USER reader", "GROUP bbs.general", "LIST", "ARTICLE <1.general@qnews.invalid>",
                           "POST", "XOVER 1-"}) {
    EXPECT_EQ(Code(Ask(session, line)), "483") << line;
  }
  EXPECT_EQ(Code(Ask(session, "CAPABILITIES")), "101");
  EXPECT_EQ(Ask(session, "CAPABILITIES").find("AUTHINFO"), std::string::npos);
  session.TlsStarted();
  EXPECT_EQ(Code(Ask(session, "AUTHINFO USER reader")), "381");
}

TEST_F(Commands, PostingAppendsToTheBoard) {
  Session& session = Connect("reader");
  auto post = [&](const std::vector<std::string>& lines) {
    EXPECT_EQ(Code(Ask(session, "POST")), "340");
    for (const std::string& line : lines) EXPECT_EQ(Ask(session, line), "");
    return Ask(session, ".");
  };
  EXPECT_EQ(Code(post({"Newsgroups: bbs.general", "Subject: Re: Message 2", "From: Someone Else <x@y>",
                       "References: <1.general@qnews.invalid> <2.general@qnews.invalid>", "", "..a dotted line",
                       "text"})),
            "240");
  ASSERT_EQ(appended.size(), 1u);
  EXPECT_EQ(appended[0].from_name, "Reader");  // the login, never From:
  EXPECT_EQ(appended[0].reply_to, 2);          // the position of article 2
  EXPECT_EQ(appended[0].lines, (std::vector<std::string>{".a dotted line", "text"}));
  EXPECT_EQ(Ask(session, "GROUP bbs.general"), "211 4 1 4 bbs.general\r\n");
  // The thread comes from the board's reply link, as for any message there.
  EXPECT_NE(Ask(session, "HEAD 4").find("References: <2.general@qnews.invalid>\r\n"), std::string::npos);
  EXPECT_EQ(Code(post({"Newsgroups: bbs.general,bbs.private", "Subject: x", "", "x"})), "441");
  EXPECT_EQ(Code(post({"Newsgroups: bbs.nosuch", "Subject: x", "", "x"})), "441");
  EXPECT_EQ(Code(post({"Subject: x", "", "x"})), "441");
  EXPECT_EQ(Code(post({"Newsgroups: bbs.private", "Subject: x", "", "x"})), "441");  // names nobody
  EXPECT_EQ(Code(post({"Newsgroups: bbs.private", "X-Comment-To: Other", "Subject: x", "", "x"})), "240");
  EXPECT_EQ(Code(post({"Newsgroups: bbs.general", "Subject: x", "", std::string(999, 'x')})), "441");
  locked = true;
  EXPECT_EQ(Code(post({"Newsgroups: bbs.general", "Subject: x", "", "x"})), "436");
  EXPECT_EQ(Ask(session, "GROUP bbs.general"), "211 4 1 4 bbs.general\r\n");
}

TEST_F(Commands, AnArticleFarPastTheLimitClosesTheConnection) {
  settings.limits.article_bytes = 1000;
  Session& session = Connect("reader");
  EXPECT_EQ(Code(Ask(session, "POST")), "340");
  const std::string line(900, 'x');
  Reply reply;
  for (int i = 0; i < 5000 && reply.then != Reply::Then::Close; ++i) reply = session.Line(line, false);
  EXPECT_EQ(reply.then, Reply::Then::Close);
  EXPECT_EQ(Code(reply.text), "441");
  EXPECT_TRUE(appended.empty());
}

TEST(LineSplitter, LinesEndsAndLimits) {
  news::LineSplitter splitter;
  std::string line;
  bool too_long = false;
  splitter.Feed("GROUP a\r\nDATE\nHE");
  ASSERT_TRUE(splitter.Next(16, line, too_long));
  EXPECT_EQ(line, "GROUP a");
  ASSERT_TRUE(splitter.Next(16, line, too_long));
  EXPECT_EQ(line, "DATE");
  EXPECT_FALSE(splitter.Next(16, line, too_long));
  EXPECT_TRUE(splitter.Partial());
  splitter.Feed("LP\r\n");
  ASSERT_TRUE(splitter.Next(16, line, too_long));
  EXPECT_EQ(line, "HELP");
  EXPECT_FALSE(too_long);
  for (int i = 0; i < 1000; ++i) {
    splitter.Feed(std::string(1000, 'x'));
    EXPECT_FALSE(splitter.Next(16, line, too_long));
  }
  splitter.Feed("x\r\nQUIT\r\n");
  ASSERT_TRUE(splitter.Next(16, line, too_long));
  EXPECT_TRUE(too_long);
  EXPECT_EQ(line, std::string(14, 'x'));
  ASSERT_TRUE(splitter.Next(16, line, too_long));
  EXPECT_EQ(line, "QUIT");
  EXPECT_FALSE(too_long);
}

TEST(Wildmat, Patterns) {
  struct Case {
    const char* wildmat;
    const char* name;
    bool matches;
  };
  for (const Case& c : std::vector<Case>{{"*", "bbs.general", true},
                                         {"bbs.*", "bbs.general", true},
                                         {"bbs.?eneral", "bbs.general", true},
                                         {"bbs.[a-h]*", "bbs.general", true},
                                         {"bbs.[^a-h]*", "bbs.general", false},
                                         {"*,!bbs.gen*", "bbs.general", false},
                                         {"!bbs.gen*,*", "bbs.general", true},
                                         {"bbs.\\general", "bbs.general", true},
                                         {"other.*", "bbs.general", false},
                                         {"*eral", "bbs.general", true},
                                         {"*.*.*", "bbs.general", false}}) {
    EXPECT_EQ(news::MatchesWildmat(c.wildmat, c.name), c.matches) << c.wildmat << " " << c.name;
  }
}

TEST(Ranges, Forms) {
  using Range = std::pair<std::int64_t, std::int64_t>;
  EXPECT_EQ(news::ParseRange("5"), Range(5, 5));
  EXPECT_EQ(news::ParseRange("5-"), Range(5, INT64_MAX));
  EXPECT_EQ(news::ParseRange("5-9"), Range(5, 9));
  for (const char* bad : {"", "-", "-5", "a", "5-a", "5--9", "99999999999999999"}) {
    EXPECT_FALSE(news::ParseRange(bad)) << bad;
  }
}

}  // namespace
}  // namespace news_test
