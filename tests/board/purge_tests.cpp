#include "board/purge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/mark.h"
#include "mail/mail_fixture.h"

namespace {

namespace fs = std::filesystem;
using mail_test::Bytes;
using mail_test::TempDir;

// A purge that a stop left half done (its marker naming the files it set
// out to delete) is finished by the next call: the files it named go, a
// file dropped in since stays, the mark is 1 and the marker is gone.
TEST(PurgeMailDirectory, FinishesAHalfDonePurgeAndKeepsWhatCameSince) {
  TempDir dir;
  mail_test::WriteBytes(dir.File("hi-water.mrk"), {0x09, 0x00});
  for (const char* name : {"2.MSG", "9.MSG", "NOTES.MSG"}) mail_test::WriteBytes(dir.File(name), Bytes(190, 0));
  const std::string marker = "2.MSG\r\n5.MSG\r\nNOTES.MSG\r\n";  // 5.MSG was deleted before the stop
  mail_test::WriteBytes(dir.File("hi-water.prg"), Bytes(marker.begin(), marker.end()));
  ASSERT_TRUE(board::HasHalfDonePurge(dir.Dir()));
  mail_test::WriteBytes(dir.File("10.MSG"), Bytes(190, 0));  // dropped in by the mailer meanwhile
  fs::remove(dir.File("9.MSG"));

  int told = 0;
  EXPECT_TRUE(board::PurgeMailDirectory(dir.Dir(), [&](const board::MessageFile&) { ++told; }).empty());
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(fs::exists(dir.File("2.MSG")));
  EXPECT_FALSE(fs::exists(dir.File("NOTES.MSG")));
  EXPECT_TRUE(fs::exists(dir.File("10.MSG")));
  EXPECT_FALSE(board::HasHalfDonePurge(dir.Dir()));
  EXPECT_EQ(mail_test::ReadBytes(dir.File("hi-water.mrk")), (Bytes{0x01, 0x00}));
}

// A missing mark stops a purge before anything is deleted, unless a work
// file of the mark shows that a stop cut its making short.
TEST(PurgeMailDirectory, NeedsTheMarkUnlessAStopWasMakingIt) {
  TempDir dir;
  mail_test::WriteBytes(dir.File("2.MSG"), Bytes(190, 0));
  EXPECT_THROW(board::PurgeMailDirectory(dir.Dir()), dos::RuntimeError);
  EXPECT_TRUE(fs::exists(dir.File("2.MSG")));
  EXPECT_FALSE(board::HasHalfDonePurge(dir.Dir()));

  mail_test::WriteBytes(dir.File("hi-water.mr$"), {0x01});
  EXPECT_TRUE(board::PurgeMailDirectory(dir.Dir()).empty());
  EXPECT_FALSE(fs::exists(dir.File("2.MSG")));
  EXPECT_FALSE(fs::exists(dir.File("hi-water.mr$")));
  EXPECT_EQ(mail_test::ReadBytes(dir.Found("HI-WATER.MRK")), (Bytes{0x01, 0x00}));
}

// What the mark is, read-only, and whether TOSS may go by it.
TEST(InspectMark, ToldSoundOnlyForTwoBytesWithOneLink) {
  const struct {
    const char* what;
    Bytes bytes;
    bool hard_link;
    board::MarkCondition condition;
  } cases[] = {
      {"two bytes", {0x05, 0x00}, false, board::MarkCondition::Sound},
      {"empty", {}, false, board::MarkCondition::Damaged},
      {"one byte", {0x05}, false, board::MarkCondition::Damaged},
      {"three bytes", {0x05, 0x00, 0x00}, false, board::MarkCondition::Damaged},
      {"two bytes, linked elsewhere too", {0x05, 0x00}, true, board::MarkCondition::HardLink},
  };
  for (const auto& c : cases) {
    TempDir dir;
    mail_test::WriteBytes(dir.File("hi-water.mrk"), c.bytes);
    if (c.hard_link) fs::create_hard_link(dir.File("hi-water.mrk"), dir.File("outside"));
    const board::MarkState state = board::InspectMark(dir.Dir());
    EXPECT_EQ(state.Condition, c.condition) << c.what;
    EXPECT_EQ(board::MarkRefusal(dir.Dir()) == dos::Refusal::None, c.condition != board::MarkCondition::HardLink) << c.what;
  }
  TempDir dir;
  EXPECT_EQ(board::InspectMark(dir.Dir()).Condition, board::MarkCondition::Missing);
}

TEST(InspectMark, AMarkAboveEveryNumberedFileIsStale) {
  auto files = [](std::initializer_list<std::uint16_t> numbers) {
    std::vector<board::MessageFile> listed;
    for (std::uint16_t n : numbers) listed.push_back({std::to_string(n) + ".MSG", n});
    return listed;
  };
  EXPECT_TRUE(board::IsStale(100, files({2, 3})));
  EXPECT_FALSE(board::IsStale(3, files({2, 3})));
  EXPECT_FALSE(board::IsStale(3, files({2, 7})));
  EXPECT_FALSE(board::IsStale(100, files({})));  // nothing to skip
  EXPECT_FALSE(board::IsStale(100, files({0})));  // NOTES.MSG has no number
}

}  // namespace
