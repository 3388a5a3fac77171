#include "news/post_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using news::PostError;
using news::ReadPost;

// An article as POST hands it over: the header lines given (each ended with
// CRLF here), the empty line, the body as given.
std::string Article(const std::string& headers, const std::string& body) {
  std::string article = "Newsgroups: bbs.general\r\nSubject: Test\r\n";
  std::string rest = headers;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    article += rest.substr(0, end) + "\r\n";
    if (end == std::string::npos) break;
    rest.erase(0, end + 1);
  }
  return article + "\r\n" + body;
}

struct BodyCase {
  const char* name;
  std::string headers;
  std::string body;
  std::vector<std::string> lines;  // CP437
};

TEST(ReadPostTest, BodiesOfEachCharsetAndEncodingBecomeCp437Lines) {
  const std::string line255(255, 'x');
  const BodyCase cases[] = {
      {"no content type", "", "Hello\r\n\r\nBye\r\n", {"Hello", "", "Bye"}},
      {"us-ascii 7bit", "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit",
       "Plain\r\n", {"Plain"}},
      {"utf-8 8bit", "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit",
       "Gr\xC3\xBC\xC3\x9F" "e \xE2\x94\x80\xE2\x95\x90\r\n", {"Gr\x81\xE1" "e \xC4\xCD"}},
      {"iso-8859-1 8bit", "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit",
       "J\xF6rg \xE9t\xE9\r\n", {"J\x94rg \x82t\x82"}},
      {"quoted-printable", "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable",
       "caf=C3=A9 and a soft =\r\nbreak\r\n", {"caf\x82 and a soft break"}},
      {"base64", "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64",
       "SGVsbG8gd8O2cmxkDQpTZWNvbmQNCg==\r\n", {"Hello w\x94rld", "Second"}},
      {"flowed", "Content-Type: text/plain; charset=utf-8; format=flowed",
       "One paragraph \r\nin two lines.\r\n Stuffed\r\n> quoted \r\n> on\r\n>> deeper\r\nlast \r\n-- \r\nsig\r\n",
       {"One paragraph in two lines.", "Stuffed", "> quoted on", ">> deeper", "last ", "-- ", "sig"}},
      {"flowed with DelSp", "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes",
       "Zusammen \r\ngeschrieben\r\n", {"Zusammengeschrieben"}},
      {"outside CP437", "Content-Type: text/plain; charset=utf-8",
       "\xE2\x82\xAC 5 \xE2\x98\xBA \xF0\x9F\x98\x80\r\n", {"? 5 ? ?"}},
      {"combining accent composed", "Content-Type: text/plain; charset=utf-8", "e\xCC\x81t\xC3\xA9 e\xCC\x81\xCC\xA3\r\n",
       {"\x82t\x82 \x82?"}},
      {"tab and control characters", "", "a\tb\x1B[2Jc\rd\r\n", {"a       b?[2Jc?d"}},
      {"unlabelled 8-bit UTF-8", "", "\xC3\xA9\r\n", {"\x82"}},
      {"unlabelled 8-bit Latin-1", "", "\xE9\r\n", {"\x82"}},
      {"255-character line", "", line255 + "\r\n", {line255}},
      {"empty body", "", "", {}},
      {"last line without end", "", "one\r\ntwo", {"one", "two"}},
  };
  for (const auto& [name, headers, body, lines] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadPost(Article(headers, body)).lines, lines);
  }
}

TEST(ReadPostTest, HeadersAreDecodedTrimmedAndInOrder) {
  const std::string article =
      "Newsgroups:  bbs.general ,bbs.other,\r\n"
      "Subject: =?utf-8?q?Caf=C3=A9?= \r\n =?iso-8859-1?b?ZvZu?=\tand\x07 more\r\n"
      "X-Comment-To: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=\r\n"
      "References: <first@bbs> <second@bbs>\r\n\t<third@bbs>\r\n"
      "From: Someone Else <else@example.org>\r\n"
      "\r\n"
      "Body\r\n";
  const news::PostedMessage post = ReadPost(article);
  EXPECT_EQ(post.newsgroups, (std::vector<std::string>{"bbs.general", "bbs.other"}));
  EXPECT_EQ(post.subject, "Caf\x82" "f\x94n and more");
  EXPECT_EQ(post.to_name, "J\x94rg M\x81ller");
  EXPECT_EQ(post.references, (std::vector<std::string>{"<first@bbs>", "<second@bbs>", "<third@bbs>"}));
  EXPECT_EQ(ReadPost(Article("", "x\r\n")).to_name, "");
  EXPECT_TRUE(ReadPost(Article("", "x\r\n")).references.empty());
}

struct RefusalCase {
  const char* name;
  std::string article;
  std::string reason;  // a part of the PostError text
};

TEST(ReadPostTest, RefusesWhatABoardCannotHold) {
  const RefusalCase cases[] = {
      {"multipart", Article("Content-Type: multipart/mixed; boundary=b", "--b\r\n\r\ntext\r\n--b--\r\n"),
       "multipart"},
      {"html", Article("Content-Type: text/html", "<p>x</p>\r\n"), "plain text"},
      {"attachment only", Article("Content-Type: application/octet-stream", "xx\r\n"), "plain text"},
      {"other charset", Article("Content-Type: text/plain; charset=koi8-r", "x\r\n"), "koi8-r"},
      {"other encoding", Article("Content-Transfer-Encoding: x-uuencode", "x\r\n"), "x-uuencode"},
      {"bad base64", Article("Content-Transfer-Encoding: base64", "SGVs*bG8=\r\n"), "base64"},
      {"invalid UTF-8", Article("Content-Type: text/plain; charset=utf-8", "\xC3\x28\r\n"), "UTF-8"},
      {"NUL in the body", Article("", std::string("a\0b\r\n", 5)), "NUL"},
      {"NUL decoded from base64", Article("Content-Transfer-Encoding: base64", "YQBi\r\n"), "NUL"},
      {"encoded CR LF in the subject", "Newsgroups: bbs.general\r\nSubject: =?utf-8?q?a=0D=0Ab?=\r\n\r\nx\r\n",
       "line break"},
      {"CR LF hiding a second Newsgroups", "Newsgroups: bbs.general\r\nSubject: hi\r\nNewsgroups: bbs.hidden\r\n\r\nx\r\n",
       "twice"},
      {"bare CR in a header", "Newsgroups: bbs.general\r\nSubject: a\rb\r\n\r\nx\r\n", "bare CR"},
      {"bare LF in a header", "Newsgroups: bbs.general\r\nSubject: a\nb\r\n\r\nx\r\n", "bare CR"},
      {"NUL in a header", std::string("Newsgroups: bbs.general\r\nSubject: a\0b\r\n\r\nx\r\n", 44), "NUL"},
      {"line without a name", "Newsgroups: bbs.general\r\nnot a header\r\n\r\nx\r\n", "no name"},
      {"no newsgroup", "Subject: x\r\n\r\nx\r\n", "no newsgroup"},
  };
  for (const auto& [name, article, reason] : cases) {
    SCOPED_TRACE(name);
    try {
      ReadPost(article);
      ADD_FAILURE() << "accepted";
    } catch (const PostError& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
