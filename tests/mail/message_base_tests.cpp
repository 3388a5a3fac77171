#include "mail/message_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dos/error.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "mail_fixture.h"

namespace {

using mail_test::Bytes;
using mail_test::ReadBytes;
using mail_test::TempDir;
using mail_test::WriteBytes;

static_assert(mail::MessageIndexRecord::Size == 248);

// A record with a distinct value in every field, built by offset.
Bytes FullRecordBytes() {
  Bytes b(248, 0);
  mail_test::Put32(b, 0, 0x01020304);
  mail_test::Put32(b, 4, 0xFFFFFFFE);
  mail_test::Put16(b, 8, 0x000D);
  mail_test::Put16(b, 10, 0x0102);
  mail_test::Put16(b, 12, 7);
  b[14] = 0x5A;
  mail_test::Put16(b, 15, 11);
  mail_test::Put16(b, 17, 12);
  mail_test::Put16(b, 19, 13);
  for (std::uint8_t i = 0; i < 6; ++i) b[21 + i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::uint8_t i = 0; i < 6; ++i) b[27 + i] = static_cast<std::uint8_t>(0xB0 + i);
  mail_test::Put16(b, 33, 1);
  mail_test::Put16(b, 35, 234);
  mail_test::Put16(b, 37, 56);
  mail_test::Put16(b, 39, 3);
  mail_test::PutText(b, 41, "From Me");
  mail_test::PutText(b, 72, "note");
  mail_test::Put16(b, 98, 2);
  mail_test::Put16(b, 100, 345);
  mail_test::Put16(b, 102, 67);
  mail_test::Put16(b, 104, 4);
  mail_test::PutText(b, 106, "To You");
  mail_test::PutText(b, 137, std::string(72, 'S'));
  for (std::size_t i = 210; i < 248; ++i) b[i] = static_cast<std::uint8_t>(i);
  b[41 + 1 + 20] = 'g';  // garbage behind FromName's length
  return b;
}

TEST(IndexRecordCodec, DecodesEveryFieldAtItsOffset) {
  const Bytes bytes = FullRecordBytes();
  const auto r = mail::MessageIndexRecord::Decode(bytes);
  EXPECT_EQ(r.TextOffset, 0x01020304);
  EXPECT_EQ(r.TextLength, -2);
  EXPECT_EQ(r.Flags, 0x000D);
  EXPECT_EQ(r.Attribute, 0x0102);
  EXPECT_EQ(r.Cost, 7);
  EXPECT_EQ(r.Reserved14, 0x5A);
  EXPECT_EQ(r.ReplyTo, 11);
  EXPECT_EQ(r.NextReply, 12);
  EXPECT_EQ(r.TimesRead, 13);
  EXPECT_EQ(r.StoredStamp, (mail::PackedStamp{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
  EXPECT_EQ(r.WrittenStamp, (mail::PackedStamp{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}));
  EXPECT_EQ(r.OrigZone, 1);
  EXPECT_EQ(r.OrigNet, 234);
  EXPECT_EQ(r.OrigNode, 56);
  EXPECT_EQ(r.OrigPoint, 3);
  EXPECT_EQ(r.FromName, "From Me");
  EXPECT_EQ(r.UserNote, "note");
  EXPECT_EQ(r.DestZone, 2);
  EXPECT_EQ(r.DestNet, 345);
  EXPECT_EQ(r.DestNode, 67);
  EXPECT_EQ(r.DestPoint, 4);
  EXPECT_EQ(r.ToName, "To You");
  EXPECT_EQ(r.Subject, std::string(72, 'S'));
  EXPECT_EQ(r.Reserved210[0], 210);
  EXPECT_EQ(r.Reserved210[37], 247);
}

TEST(IndexRecordCodec, EncodesBackByteForByteAndCutsLongTexts) {
  const Bytes bytes = FullRecordBytes();
  auto r = mail::MessageIndexRecord::Decode(bytes);
  const auto again = r.Encode();
  EXPECT_EQ(Bytes(again.begin(), again.end()), bytes);

  r.FromName = std::string(40, 'F');
  r.TextOffset = 300;
  const auto changed = r.Encode();
  EXPECT_EQ(changed[0], 0x2C);
  EXPECT_EQ(changed[1], 0x01);
  EXPECT_EQ(changed[41], 30);
  EXPECT_EQ(changed[71], 'F');
  EXPECT_EQ(changed[72], 4);  // UserNote's length untouched
}

TEST(IndexRecordCodec, RejectsAWrongSizeAndClearsToZero) {
  const Bytes short_bytes(247, 0);
  EXPECT_THROW(mail::MessageIndexRecord::Decode(short_bytes), std::invalid_argument);
  auto r = mail::MessageIndexRecord::Decode(FullRecordBytes());
  mail::ClearIndexRecord(r);
  const auto cleared = r.Encode();
  EXPECT_EQ(Bytes(cleared.begin(), cleared.end()), Bytes(248, 0));
}

TEST(Flags, SetAndTestSingleBits) {
  std::uint16_t flags = 0x0100;
  mail::SetFlag(flags, mail::flag::Sent);
  EXPECT_EQ(flags, 0x0108);
  EXPECT_TRUE(mail::TestFlag(flags, mail::flag::Sent));
  EXPECT_FALSE(mail::TestFlag(flags, mail::flag::Deleted));
}

class BoardBaseTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string IdxPath() const { return dir.Found("GENERAL.IDX"); }
  std::string MtxPath() const { return dir.Found("GENERAL.MTX"); }
};

TEST(BaseNames, OnlyPlainNamesOfOneToEightCharactersNameABoard) {
  for (const char* good : {"GENERAL", "a", "NET_1", "12345678", "X.Y"}) EXPECT_TRUE(mail::IsValidBaseName(good)) << good;
  for (const char* bad : {"", "123456789", "..", "..\\..\\Z", "A/B", "C:X", "GEN*", "GEN?", "A\tB", "A\x7f"}) {
    EXPECT_FALSE(mail::IsValidBaseName(bad)) << bad;
  }
}

TEST_F(BoardBaseTest, CreatesMissingFilesAndCountsWholeRecords) {
  const auto base = mail::OpenBoardBase(dir.Dir(), "general");
  EXPECT_EQ(base.LastIndex, -1);
  EXPECT_EQ(base.IndexName, dir.Dir() + "GENERAL.IDX");
  EXPECT_EQ(base.TextName, dir.Dir() + "GENERAL.MTX");
  EXPECT_TRUE(mail_test::FileExists(IdxPath()));
  EXPECT_TRUE(mail_test::FileExists(MtxPath()));
  WriteBytes(IdxPath(), Bytes(249, 0));
  EXPECT_EQ(mail::OpenBoardBase(dir.Dir(), "GENERAL").LastIndex, 0);
  WriteBytes(IdxPath(), Bytes(248 * 3, 0));
  EXPECT_EQ(mail::OpenBoardBase(dir.Dir(), "GENERAL").LastIndex, 2);
}

// One half of a base with messages in the other is never made up: the
// open stops naming the missing file and creates nothing. An empty half is
// no loss, and a base wholly missing is new: the missing files are made.
TEST_F(BoardBaseTest, HalfAMessageBaseIsNeverCompleted) {
  const struct {
    const char* what;
    const char* present;
    std::size_t size;
    const char* missing;  // nullptr: opened, both files there
  } cases[] = {
      {"index with records, no text", "GENERAL.IDX", 248, "GENERAL.MTX"},
      {"text with lines, no index", "GENERAL.MTX", 12, "GENERAL.IDX"},
      {"empty index, no text", "GENERAL.IDX", 0, nullptr},
      {"empty text, no index", "GENERAL.MTX", 0, nullptr},
  };
  for (const auto& [what, present, size, missing] : cases) {
    TempDir base_dir;
    WriteBytes(base_dir.File(present), Bytes(size, 0xFF));
    const mail::BoardBase names = mail::BoardNames(base_dir.Dir(), "general");
    if (missing == nullptr) {
      EXPECT_EQ(mail::MissingHalf(names), std::nullopt) << what;
      EXPECT_NO_THROW(mail::OpenBoardBase(base_dir.Dir(), "general")) << what;
      EXPECT_TRUE(mail_test::FileExists(base_dir.Found("GENERAL.IDX")) &&
                  mail_test::FileExists(base_dir.Found("GENERAL.MTX"))) << what;
      continue;
    }
    EXPECT_EQ(mail::MissingHalf(names), base_dir.Dir() + missing) << what;
    try {
      mail::OpenBoardBase(base_dir.Dir(), "general");
      ADD_FAILURE() << what << ": opened";
    } catch (const dos::RuntimeError& error) {
      EXPECT_EQ(error.ExitCode(), 2) << what;
      EXPECT_EQ(error.DosName(), base_dir.Dir() + missing) << what;
    }
    EXPECT_FALSE(mail_test::FileExists(base_dir.Found(missing))) << what;
    EXPECT_EQ(mail_test::ReadBytes(base_dir.Found(present)), Bytes(size, 0xFF)) << what;
  }
}

TEST_F(BoardBaseTest, ABadBaseNameOpensNothing) {
  const std::string inner = dir.Dir() + "MSGS/";
  std::filesystem::create_directory(inner);
  for (const char* bad : {"../Z", "..\\Z", "", "TOOLONGNAME"}) {
    EXPECT_THROW(mail::OpenBoardBase(inner, bad), dos::RuntimeError) << bad;
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) made.push_back(entry.path());
  EXPECT_EQ(made, std::vector<std::string>{dir.File("MSGS")});
}

TEST_F(BoardBaseTest, MissingDirectoryOrReadOnlyFileIsARunTimeError) {
  EXPECT_THROW(mail::OpenBoardBase(dir.Dir() + "NOWHERE/", "GENERAL"), dos::RuntimeError);
  WriteBytes(IdxPath(), {});
  WriteBytes(MtxPath(), {});
  dos::SetAttributes(dir.Dir() + "GENERAL.MTX", dos::attr::ReadOnly);
  EXPECT_THROW(mail::OpenBoardBase(dir.Dir(), "GENERAL"), dos::RuntimeError);
}

TEST_F(BoardBaseTest, WritesLineRecords) {
  mail::OpenBoardBase(dir.Dir(), "GENERAL");
  dos::RecordFile text;
  text.Open(dir.Dir() + "GENERAL.MTX", 1);
  mail::WriteTextLine(text, std::string(10, 'a'));
  mail::WriteTextLine(text, "");
  mail::WriteTextLine(text, std::string(255, 'c'));
  mail::WriteTextLine(text, std::string(300, 'd'));
  text.Close();
  const Bytes bytes = ReadBytes(MtxPath());
  ASSERT_EQ(bytes.size(), 271u + 257u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[12], 0xFF);
  EXPECT_EQ(bytes[13], 0);
  EXPECT_EQ(bytes[14], 0xFF);
  EXPECT_EQ(bytes[15], 255);
  EXPECT_EQ(bytes[271], 0xFF);
  EXPECT_EQ(bytes[272], 255);
}

TEST_F(BoardBaseTest, ReadsLineRecordsAndStopsAtDamage) {
  Bytes bytes = mail_test::LineBytes("Hello");
  const Bytes empty = mail_test::LineBytes("");
  bytes.insert(bytes.end(), empty.begin(), empty.end());
  bytes.push_back('x');  // not a marker
  WriteBytes(MtxPath(), bytes);
  dos::RecordFile text;
  text.Open(dir.Dir() + "GENERAL.MTX", 1);
  EXPECT_EQ(mail::ReadTextLine(text), "Hello");
  EXPECT_EQ(mail::ReadTextLine(text), "");
  try {
    mail::ReadTextLine(text);
    FAIL() << "damaged line record accepted";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 100);
    EXPECT_NE(error.DosName().find("GENERAL.MTX at byte 9"), std::string::npos) << error.DosName();
  }
}

TEST_F(BoardBaseTest, ALineCutShortIsARunTimeError) {
  WriteBytes(MtxPath(), {0xFF, 5, 'a', 'b'});
  dos::RecordFile text;
  text.Open(dir.Dir() + "GENERAL.MTX", 1);
  try {
    mail::ReadTextLine(text);
    FAIL() << "short line record accepted";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 100);
  }
}

TEST_F(BoardBaseTest, ReadsAndWritesIndexRecordsByNumber) {
  Bytes index = mail_test::IndexRecordBytes(0, 7, 0, "one");
  const Bytes second = mail_test::IndexRecordBytes(7, 9, mail::flag::Sent, "two");
  index.insert(index.end(), second.begin(), second.end());
  WriteBytes(IdxPath(), index);
  dos::RecordFile file;
  file.Open(dir.Dir() + "GENERAL.IDX", 248);
  auto record = mail::ReadIndexRecord(file, 1);
  EXPECT_EQ(record.Subject, "two");
  EXPECT_EQ(record.TextOffset, 7);
  mail::SetFlag(record.Flags, mail::flag::Deleted);
  mail::WriteIndexRecord(file, 1, record);
  EXPECT_THROW(mail::ReadIndexRecord(file, 2), dos::RuntimeError);
  file.Close();
  const Bytes after = ReadBytes(IdxPath());
  ASSERT_EQ(after.size(), 496u);
  EXPECT_EQ(after[248 + 8], 0x09);
}

struct RecoveryCase {
  const char* name;
  bool text_work_left;  // an .MT$ beside the .ID$
  int text_size;        // size of the .MTX in place
  bool finished;
};

TEST_F(BoardBaseTest, FinishesOnlyAnUnambiguousHalfReplacement) {
  const std::vector<RecoveryCase> cases = {
      {"new text in place", false, 30, true},
      {"text of another size", false, 31, false},
      {"unfinished pack", true, 30, false},
  };
  const Bytes old_index = mail_test::IndexRecordBytes(0, 99, 0, "old");
  Bytes new_index = mail_test::IndexRecordBytes(0, 10, 0, "new");
  const Bytes tail = mail_test::IndexRecordBytes(10, 20, 0, "new2");
  new_index.insert(new_index.end(), tail.begin(), tail.end());
  for (const auto& c : cases) {
    WriteBytes(IdxPath(), old_index);
    WriteBytes(MtxPath(), Bytes(static_cast<std::size_t>(c.text_size), 0xFF));
    WriteBytes(dir.File("GENERAL.ID$"), new_index);
    std::filesystem::remove(dir.File("GENERAL.MT$"));
    if (c.text_work_left) WriteBytes(dir.File("GENERAL.MT$"), {});
    const auto base = mail::OpenBoardBase(dir.Dir(), "GENERAL");
    EXPECT_EQ(ReadBytes(IdxPath()) == new_index, c.finished) << c.name;
    EXPECT_EQ(base.LastIndex, c.finished ? 1 : 0) << c.name;
    EXPECT_EQ(mail_test::FileExists(dir.File("GENERAL.ID$")), !c.finished) << c.name;
  }
}

TEST_F(BoardBaseTest, AnEmptyIndexWorkFileMatchesAnEmptyText) {
  WriteBytes(IdxPath(), mail_test::IndexRecordBytes(0, 5, mail::flag::Deleted));
  WriteBytes(MtxPath(), {});
  WriteBytes(dir.File("GENERAL.ID$"), {});
  EXPECT_EQ(mail::OpenBoardBase(dir.Dir(), "GENERAL").LastIndex, -1);
}

}  // namespace
