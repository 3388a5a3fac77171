#include "board/mark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dos/fault.h"

#include "dos/error.h"
#include "board/message_files.h"
#include "mail/mail_fixture.h"

namespace {

using mail_test::Bytes;
using mail_test::TempDir;

std::uint16_t MarkBytesValue(const TempDir& dir) {
  const Bytes b = mail_test::ReadBytes(dir.File("hi-water.mrk"));  // new files are lower case
  return b.size() < 2 ? 0xFFFF : static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

TEST(HighWater, SetFromFilesTakesTheHighestNumber) {
  const struct {
    std::vector<std::string> files;
    std::uint16_t mark;
  } cases[] = {
      {{}, 1},
      {{"3.MSG", "10.MSG", "README.MSG"}, 10},
      {{"README.MSG", "0.MSG"}, 1},
      {{"70000.MSG", "65536.MSG"}, 1},  // beyond 65535: no stored message, never the mark
      {{"40000.MSG", "5.MSG"}, 40000},  // numbers run to 65535
      {{"65535.MSG", "32768.MSG"}, 65535},
      {{"12.msg", "7.Msg"}, 12},  // any letter case
      {{"32767.MSG", "2.MSG"}, 32767},
      {{"8.MSG.bak", "9.txt", "11.MSG"}, 11},
  };
  for (const auto& [files, mark] : cases) {
    TempDir dir;
    for (const auto& name : files) mail_test::WriteBytes(dir.File(name), Bytes(190, 0));
    std::filesystem::create_directory(dir.File("99.MSG"));  // a directory never counts
    board::SetHighWaterFromFiles(dir.Dir());
    EXPECT_EQ(MarkBytesValue(dir), mark) << files.size() << " files";
  }
}

// A mark is exactly its two bytes: one of another size is written anew.
TEST(HighWater, SetFromFilesWritesADamagedMarkWhole) {
  for (const Bytes& damaged : {Bytes{}, Bytes{0x09}, Bytes{0x09, 0x00, 0xAA, 0xBB}, Bytes(800, 'x')}) {
    TempDir dir;
    mail_test::WriteBytes(dir.File("hi-water.mrk"), damaged);
    mail_test::WriteBytes(dir.File("4.MSG"), Bytes(190, 0));
    board::SetHighWaterFromFiles(dir.Dir());
    EXPECT_EQ(mail_test::ReadBytes(dir.File("hi-water.mrk")), (Bytes{0x04, 0x00})) << damaged.size() << " bytes";
  }
}

TEST(HighWater, SetFromAListingIgnoresFilesThatArrivedAfterIt) {
  // TOSS sets the mark from the files it worked through: a file the mailer
  // drops in meanwhile stays above the mark and is tossed by the next run.
  TempDir dir;
  mail_test::WriteBytes(dir.File("6.MSG"), Bytes(190, 0));
  const std::vector<board::MessageFile> listed = board::ListMessageFiles(dir.Dir());
  mail_test::WriteBytes(dir.File("7.MSG"), Bytes(190, 0));
  board::SetHighWaterFromFiles(dir.Dir(), listed);
  EXPECT_EQ(MarkBytesValue(dir), 6);
}

TEST(HighWater, ReadCreatesAMissingMarkWithOne) {
  TempDir dir;
  EXPECT_EQ(board::ReadHighWater(dir.Dir()), 1);
  EXPECT_EQ(mail_test::ReadBytes(dir.File("hi-water.mrk")), (Bytes{0x01, 0x00}));
  mail_test::WriteBytes(dir.File("hi-water.mrk"), {0x2A, 0x01, 0x07});
  EXPECT_EQ(board::ReadHighWater(dir.Dir()), 0x012A);
}

TEST(HighWater, NextMessageNumberRaisesAndWraps) {
  const struct {
    Bytes before;
    std::uint16_t next;
    Bytes after;
  } cases[] = {
      {{0x05, 0x00}, 6, {0x06, 0x00}},
      {{0xFF, 0x00, 0x11}, 256, {0x00, 0x01, 0x11}},
      {{0xFF, 0xFF}, 0, {0x00, 0x00}},  // 65535 wraps to 0
  };
  for (const auto& [before, next, after] : cases) {
    TempDir dir;
    mail_test::WriteBytes(dir.File("HI-WATER.MRK"), before);
    EXPECT_EQ(board::NextMessageNumber(dir.Dir()), next);
    EXPECT_EQ(mail_test::ReadBytes(dir.File("HI-WATER.MRK")), after);
  }
}

TEST(HighWater, NextMessageNumberNeedsTheMarkFile) {
  TempDir dir;
  const struct {
    Bytes mark;  // empty: no file
    dos::DosError error;
  } cases[] = {{{}, dos::DosError::FileNotFound}, {{0x07}, dos::DosError::DiskReadError}};
  for (const auto& [mark, error] : cases) {
    if (!mark.empty()) mail_test::WriteBytes(dir.File("HI-WATER.MRK"), mark);
    try {
      board::NextMessageNumber(dir.Dir());
      ADD_FAILURE() << "no run-time error";
    } catch (const dos::RuntimeError& e) {
      EXPECT_EQ(e.Error(), error);
    }
  }
  EXPECT_EQ(mail_test::ReadBytes(dir.File("HI-WATER.MRK")), Bytes{0x07});
}

// Every call that opens the mark refuses a symbolic link (to a file or to
// nothing) with error 5 naming it, and never reads, writes or creates
// through it; SCAN, TOSS and PURGE all come this way.
TEST(HighWater, ALinkedMarkIsNeverFollowed) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> call;
  } calls[] = {
      {"SetHighWaterFromFiles", [](const std::string& dir) { board::SetHighWaterFromFiles(dir); }},
      {"ReadHighWater", [](const std::string& dir) { board::ReadHighWater(dir); }},
      {"NextMessageNumber", [](const std::string& dir) { board::NextMessageNumber(dir); }},
      {"StoreHighWater", [](const std::string& dir) { board::StoreHighWater(dir, 1); }},
  };
  for (const auto& [what, call] : calls) {
    for (const bool dangling : {false, true}) {
      TempDir dir;
      TempDir outside;
      const Bytes target = {0x07, 0x00, 0x55};
      if (!dangling) mail_test::WriteBytes(outside.File("target"), target);
      std::filesystem::create_symlink(outside.File("target"), dir.File("HI-WATER.MRK"));
      mail_test::WriteBytes(dir.File("9.MSG"), Bytes(190, 0));
      EXPECT_EQ(board::MarkRefusal(dir.Dir()), dos::Refusal::SymbolicLink) << what;
      try {
        call(dir.Dir());
        ADD_FAILURE() << what << " went through the link";
      } catch (const dos::RuntimeError& e) {
        EXPECT_EQ(e.Error(), dos::DosError::AccessDenied) << what;
        EXPECT_NE(dos::RuntimeErrorLine(e).find("HI-WATER.MRK (a symbolic link)"), std::string::npos)
            << dos::RuntimeErrorLine(e);
      }
      if (dangling) {
        EXPECT_FALSE(std::filesystem::exists(outside.File("target"))) << what;
      } else {
        EXPECT_EQ(mail_test::ReadBytes(outside.File("target")), target) << what;
      }
      EXPECT_TRUE(std::filesystem::is_symlink(dir.File("HI-WATER.MRK"))) << what;
    }
  }
}

// A missing mark is made under a work name and renamed: whatever operation
// fails, there is then either no mark or a whole one, and no work file. A
// work file left behind, even a link, is removed, never written through.
TEST(HighWater, AMissingMarkIsCreatedWhole) {
  bool finished = false;
  for (std::uint64_t k = 1; !finished && k < 100; ++k) {
    TempDir dir;
    TempDir outside;
    mail_test::WriteBytes(outside.File("target"), {0x33});
    std::filesystem::create_symlink(outside.File("target"), dir.File("HI-WATER.MR$"));
    mail_test::WriteBytes(dir.File("12.MSG"), Bytes(190, 0));
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    try {
      board::SetHighWaterFromFiles(dir.Dir());
    } catch (const dos::RuntimeError&) {
    }
    finished = dos::testing::OperationCount() < k;
    dos::testing::ResetFaults();
    const std::string mark = dir.Found("HI-WATER.MRK");
    if (std::filesystem::exists(mark)) {
      EXPECT_EQ(mail_test::ReadBytes(mark), (Bytes{12, 0})) << "k=" << k;
    }
    EXPECT_EQ(mail_test::ReadBytes(outside.File("target")), Bytes{0x33}) << "k=" << k;
    if (finished) {
      EXPECT_TRUE(std::filesystem::exists(mark));
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.Found("HI-WATER.MR$"))));
    }
  }
  EXPECT_TRUE(finished);
}

TEST(MessageDirectory, OrdersFilesForTossing) {
  std::vector<board::MessageFile> files;
  for (const std::string name : {"NOTES.MSG", "10.MSG", "007.MSG", "2.msg", "7.MSG", "40000.MSG",
                                 "65543.MSG", "0.MSG", "ABC.MSG"}) {
    files.push_back({name, board::MessageNumber(name)});
  }
  board::SortForToss(files);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.Name);
  // 65543 lies beyond 65535: no stored message, so it goes last with the
  // names that are not numbers, where its low 16 bits would make it 7.
  EXPECT_EQ(names, (std::vector<std::string>{"2.msg", "007.MSG", "7.MSG", "10.MSG", "40000.MSG",
                                             "0.MSG", "65543.MSG", "ABC.MSG", "NOTES.MSG"}));
}

}  // namespace
