// Article numbers: stable across PACK, restarts and live changes to the
// base, water marks that never move back, records served only once whole.
#include "news_fixture.h"

namespace news_test {
namespace {

class Numbering : public NewsTree {
 protected:
  Message Numbered(int n) {
    Message message;
    message.subject = "Message " + std::to_string(n);
    return message;
  }
  std::string Group(Session& session) { return Ask(session, "GROUP bbs.general"); }
  std::vector<std::string> Listed(Session& session) { return BodyLines(Ask(session, "LISTGROUP bbs.general")); }
  std::string SubjectOf(Session& session, int number) {
    const std::string head = Ask(session, "HEAD " + std::to_string(number));
    const std::size_t at = head.find("Subject: ");
    return at == std::string::npos ? head.substr(0, 3) : head.substr(at + 9, head.find("\r\n", at) - at - 9);
  }
};

TEST_F(Numbering, SurvivePackRestartAndNewMessages) {
  for (int n = 1; n <= 5; ++n) Append("GENERAL", Numbered(n));
  Session& first = Connect("reader");
  EXPECT_EQ(Group(first), "211 5 1 5 bbs.general\r\n");
  SetFlags("GENERAL", 0, mail::flag::Deleted);
  SetFlags("GENERAL", 2, mail::flag::Deleted);
  // Deleted in place: gone at the next GROUP; the marks do not move back.
  EXPECT_EQ(Group(first), "211 3 2 5 bbs.general\r\n");
  EXPECT_EQ(Listed(first), (std::vector<std::string>{"2", "4", "5"}));
  EXPECT_EQ(Ask(first, "STAT 3"), "423 no article with that number\r\n");
  Pack("GENERAL", {1, 3, 4});
  Append("GENERAL", Numbered(6));
  EXPECT_EQ(Group(first), "211 4 2 6 bbs.general\r\n");
  EXPECT_EQ(SubjectOf(first, 4), "Message 4");
  EXPECT_EQ(SubjectOf(first, 6), "Message 6");
  Restart();
  Session& second = Connect("reader");
  EXPECT_EQ(Group(second), "211 4 2 6 bbs.general\r\n");
  EXPECT_EQ(Listed(second), (std::vector<std::string>{"2", "4", "5", "6"}));
  EXPECT_EQ(SubjectOf(second, 5), "Message 5");
  // Everything packed away: the group is empty, its marks stay where they were.
  Pack("GENERAL", {});
  EXPECT_EQ(Group(second), "211 0 7 6 bbs.general\r\n");
  Append("GENERAL", Numbered(7));
  Restart();
  Session& third = Connect("reader");
  EXPECT_EQ(Group(third), "211 1 7 7 bbs.general\r\n");
}

TEST_F(Numbering, BodiesComeFromTheTextFileTheNameStandsForNow) {
  auto with_line = [&](int n) {
    Message message = Numbered(n);
    message.lines = {"Body of message " + std::to_string(n)};
    return message;
  };
  auto body = [&](Session& session, int number) {
    const std::vector<std::string> lines = BodyLines(Ask(session, "BODY " + std::to_string(number)));
    return lines.empty() ? std::string() : lines.front();
  };
  for (int n = 1; n <= 3; ++n) Append("GENERAL", with_line(n));
  Session& session = Connect("reader");
  Group(session);
  EXPECT_EQ(body(session, 2), "Body of message 2");
  // The text file grows while it is kept open, then PACK replaces it.
  Append("GENERAL", with_line(4));
  Group(session);
  EXPECT_EQ(body(session, 4), "Body of message 4");
  Pack("GENERAL", {1, 3});
  Group(session);
  EXPECT_EQ(body(session, 2), "Body of message 2");
  EXPECT_EQ(body(session, 4), "Body of message 4");
  EXPECT_EQ(Ask(session, "BODY 3"), "423 no article with that number\r\n");
}

TEST_F(Numbering, AnEmptyBoardHasLowWaterMarkOne) {
  Session& session = Connect("reader");
  EXPECT_EQ(Group(session), "211 0 1 0 bbs.general\r\n");
}

TEST_F(Numbering, ARecordIsServedOnceItIsWhole) {
  Append("GENERAL", Numbered(1));
  Session& session = Connect("reader");
  EXPECT_EQ(Group(session), "211 1 1 1 bbs.general\r\n");
  // The BBS has written the record of message 2 but not yet its text.
  Append("GENERAL", Numbered(2));
  const std::string text = Read("GENERAL.MTX");
  Write("GENERAL.MTX", text.substr(0, text.size() - 3));
  EXPECT_EQ(Group(session), "211 1 1 1 bbs.general\r\n");
  Write("GENERAL.MTX", text);
  EXPECT_EQ(Group(session), "211 2 1 2 bbs.general\r\n");
  EXPECT_EQ(SubjectOf(session, 2), "Message 2");
  // Half an index record is not a record yet.
  Write("GENERAL.IDX", std::string(100, '\0'), true);
  EXPECT_EQ(Group(session), "211 2 1 2 bbs.general\r\n");
}

TEST_F(Numbering, ADamagedRecordIsLoggedAndLeftOut) {
  Append("GENERAL", Numbered(1));
  Append("GENERAL", Numbered(2));
  Append("GENERAL", Numbered(3));
  std::string text = Read("GENERAL.MTX");
  const std::size_t second = text.find("\xFF", 1);
  text[second] = 'X';  // the marker of message 2's first line
  Write("GENERAL.MTX", text);
  Session& session = Connect("reader");
  EXPECT_EQ(Group(session), "211 2 1 2 bbs.general\r\n");
  EXPECT_EQ(SubjectOf(session, 2), "Message 3");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("record 1 of"), std::string::npos) << log.back();
  EXPECT_NE(log.back().find("damaged"), std::string::npos) << log.back();
}

TEST_F(Numbering, EachReaderSeesTheirOwnCountsAndMarks) {
  settings.private_boards = {2};
  Message to_reader = Numbered(1);
  to_reader.to = "READER";
  Message to_other = Numbered(2);
  to_other.to = "Other";
  Message from_reader = Numbered(3);
  from_reader.from = "reader";
  Append("GENERAL", to_reader);
  Append("GENERAL", to_other);
  Append("GENERAL", from_reader);
  Append("GENERAL", to_other);
  Session& reader = Connect("reader");
  Session& other = Connect("other");
  EXPECT_EQ(Group(reader), "211 2 1 3 bbs.general\r\n");
  EXPECT_EQ(Group(other), "211 2 2 4 bbs.general\r\n");
  EXPECT_EQ(Listed(reader), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Ask(reader, "STAT 2"), "423 no article with that number\r\n");
  EXPECT_EQ(Ask(reader, "STAT <2.general@qnews.invalid>"), "430 no article with that message-id\r\n");
  EXPECT_EQ(BodyLines(Ask(reader, "XHDR subject 1-4")), (std::vector<std::string>{"1 Message 1", "3 Message 3"}));
  // The reader's last message deleted: their high water mark stays.
  SetFlags("GENERAL", 2, mail::flag::Deleted);
  EXPECT_EQ(Group(reader), "211 1 1 3 bbs.general\r\n");
}

}  // namespace
}  // namespace news_test
