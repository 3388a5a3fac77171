#include "board/exchange_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mail/mail_fixture.h"

namespace {

using mail_test::Bytes;
using mail_test::TempDir;

Bytes StoredBytes(const std::string& text) {
  const std::string bytes = std::string(190, '\0') + text;
  return Bytes(bytes.begin(), bytes.end());
}

board::MessageIdentity Identity(const std::string& text) { return board::IdentityOf(StoredBytes(text)); }

// The MSGID is the first kludge line that says MSGID, at a line start, any
// case, blanks around it left out; one inside the text, or in the header's
// bytes, is none.
TEST(MessageIdentity, TellsMessagesApartByBytesAndMsgid) {
  const struct {
    const char* what;
    std::string a;
    std::string b;
    bool same_msgid;
  } cases[] = {
      {"one MSGID", "\x01MSGID: 2:200/1 77\rA\r", "\x01MSGID: 2:200/1 77\rB\r", true},
      {"any case, blanks", "\x01msgid:2:200/1 77 \rA\r", "\x01MSGID:  2:200/1 77\rB\r", true},
      {"after other kludges", "\x01PID: x\r\x01MSGID: 1:1/1 5\rA\r", "\x01MSGID: 1:1/1 5\r", true},
      {"another MSGID", "\x01MSGID: 1:1/1 5\r", "\x01MSGID: 1:1/1 6\r", false},
      {"none at all", "Text\r", "Other\r", false},
      {"not at a line start", "x\x01MSGID: 1:1/1 5\r", "y\x01MSGID: 1:1/1 5\r", false},
  };
  for (const auto& c : cases) {
    const board::MessageIdentity a = Identity(c.a);
    const board::MessageIdentity b = Identity(c.b);
    EXPECT_NE(a.Content, b.Content) << c.what;
    EXPECT_EQ(a.MessageId != 0 && a.MessageId == b.MessageId, c.same_msgid) << c.what;
  }
}

TEST(MessageIdentity, OfAFileIsThatOfItsBytesWhateverItsSize) {
  TempDir dir;
  std::string text = "\x01MSGID: 1:1/1 5\r";
  text.append(200000, 'x');  // several reading pieces
  mail_test::WriteBytes(dir.File("2.MSG"), StoredBytes(text));
  const board::MessageIdentity file = board::IdentityOfFile(dir.File("2.MSG"));
  EXPECT_EQ(file.Content, Identity(text).Content);
  EXPECT_EQ(file.MessageId, Identity(text).MessageId);
  EXPECT_NE(file.MessageId, 0u);
}

// What is added is known again after a load, a part entry left by a stop
// is ignored and written over, and a file that is no record starts anew.
TEST(ExchangeRecord, KeepsWhatWasAddedAcrossLoads) {
  TempDir dir;
  {
    board::ExchangeRecord record = board::ExchangeRecord::Load(dir.Dir(), "general");
    EXPECT_TRUE(record.Empty());
    record.Add(Identity("one\r"));
    record.Add(Identity("two\r"));
    record.Close();
  }
  const std::string name = dir.Found("GENERAL.DUP");
  ASSERT_TRUE(std::filesystem::exists(name));
  Bytes bytes = mail_test::ReadBytes(name);
  EXPECT_EQ(bytes.size(), 12u + 2 * 28);
  bytes.resize(bytes.size() + 7, 0xEE);  // a part entry
  mail_test::WriteBytes(name, bytes);
  board::ExchangeRecord record = board::ExchangeRecord::Load(dir.Dir(), "GENERAL");
  EXPECT_EQ(record.Count(), 2u);
  EXPECT_TRUE(record.Knows(Identity("one\r")));
  EXPECT_TRUE(record.Knows(Identity("two\r")));
  EXPECT_FALSE(record.Knows(Identity("three\r")));
  record.Add(Identity("three\r"));
  record.Close();
  EXPECT_EQ(mail_test::ReadBytes(name).size(), 12u + 3 * 28);
  EXPECT_TRUE(board::ExchangeRecord::Load(dir.Dir(), "GENERAL").Knows(Identity("three\r")));

  mail_test::WriteBytes(name, Bytes(100, 'x'));
  EXPECT_TRUE(board::ExchangeRecord::Load(dir.Dir(), "GENERAL").Empty());
}

// The record is bounded: past its capacity (and some slack) it is cut back
// to the newest entries, and what dropped out is no longer known.
TEST(ExchangeRecord, IsCutBackToItsNewestEntries) {
  TempDir dir;
  const std::size_t added = board::ExchangeRecord::Capacity + board::ExchangeRecord::Capacity / 10 + 1;
  board::ExchangeRecord record = board::ExchangeRecord::Load(dir.Dir(), "GENERAL");
  for (std::size_t n = 0; n < added; ++n) record.Add(Identity(std::to_string(n) + "\r"));
  record.Close();
  const board::ExchangeRecord loaded = board::ExchangeRecord::Load(dir.Dir(), "GENERAL");
  EXPECT_EQ(loaded.Count(), board::ExchangeRecord::Capacity);
  EXPECT_FALSE(loaded.Knows(Identity("0\r")));
  EXPECT_TRUE(loaded.Knows(Identity(std::to_string(added - 1) + "\r")));
}

}  // namespace
