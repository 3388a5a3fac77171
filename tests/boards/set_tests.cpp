// `q-boards set`: one field of one record changes, nothing else does.
#include <functional>

#include "boards_fixture.h"
#include "dos/fault.h"
#include "dos/file.h"

namespace boards_test {
namespace {

using records::BoardRecord;

class SetTest : public BoardsTest {
 protected:
  // Three boards; the third's description holds stale characters behind its
  // length byte, and the file ends in a part of a record. Both must survive.
  void SetUp() override {
    BoardsTest::SetUp();
    Bytes boards = Get("SYSTEM/BOARDS.DAT");
    Bytes third(boards.begin() + BoardRecord::Size, boards.end());
    const std::string stale = "Echo Mail and more";
    std::copy(stale.begin(), stale.end(), third.begin() + 1);
    third[0] = 9;  // "Echo Mail"
    boards.insert(boards.end(), third.begin(), third.end());
    boards.insert(boards.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    Put("SYSTEM/BOARDS.DAT", boards);
  }
};

TEST_F(SetTest, ChangesOnlyTheBytesOfTheField) {
  const struct {
    std::string board, field, value;
    std::function<void(BoardRecord&)> change;  // the same change through the record codec
    std::size_t first, last;                   // the field's bytes in the record layout
    std::string said;
  } cases[] = {
      {"3", "description", "Echo", [](BoardRecord& b) { b.Description = "Echo"; }, 0, 40,
       "board 3 description set to Echo (was Echo Mail)\n"},
      {"1", "description", std::string(40, 'D'), [](BoardRecord& b) { b.Description = std::string(40, 'D'); }, 0, 40,
       "board 1 description set to " + std::string(40, 'D') + " (was Private E-Mail)\n"},
      {"2", "description", "", [](BoardRecord& b) { b.Description.clear(); }, 0, 0,
       "board 2 description set to empty (was General Messages)\n"},
      {"2", "base", "ECHO_1", [](BoardRecord& b) { b.BaseName = "ECHO_1"; }, 41, 49,
       "board 2 base set to ECHO_1 (was GENERAL)\n"},
      {"3", "nettype", "0", [](BoardRecord& b) { b.NetType = 0; }, 188, 189,
       "board 3 nettype set to 0 (was 1)\n"},
      {"3", "max", "65535", [](BoardRecord& b) { b.MaxMessages = 65535; }, 158, 159,
       "board 3 max set to 65535 (was 100)\n"},
      {"2", "max", "0", [](BoardRecord& b) { b.MaxMessages = 0; }, 158, 159,
       "board 2 max set to 0 (was 100)\n"},
      {"2", "tear", "0", [](BoardRecord& b) { b.TearColor = 0; }, 243, 243, "board 2 tear set to 0 (was 9)\n"},
      {"2", "origin", "9", [](BoardRecord& b) { b.OriginColor = 9; }, 244, 244,
       "board 2 origin set to 9 (was 5)\n"},
      {"1", "USERNOTE", "0", [](BoardRecord& b) { b.SendUserNote = 0; }, 255, 255,
       "board 1 usernote set to 0 (was 1)\n"},
  };
  const Bytes original = Get("SYSTEM/BOARDS.DAT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board + " " + c.field + " " + c.value);
    Put("SYSTEM/BOARDS.DAT", original);
    const Result result = Run({"set", c.board, c.field, c.value});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.said);
    EXPECT_EQ(result.err, "");

    const std::size_t at = (std::stoul(c.board) - 1) * BoardRecord::Size;
    BoardRecord record = BoardRecord::Decode(std::span(original).subspan(at, BoardRecord::Size));
    c.change(record);
    const auto encoded = record.Encode();
    Bytes expected = original;
    std::copy(encoded.begin(), encoded.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    const Bytes written = Get("SYSTEM/BOARDS.DAT");
    EXPECT_EQ(written, expected);
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == original[i]) continue;
      EXPECT_TRUE(i >= at + c.first && i <= at + c.last) << "byte " << i << " changed outside the field";
    }
    EXPECT_FALSE(Has("SYSTEM/boards.da$"));
  }
}

TEST_F(SetTest, TheSameValueAgainLeavesTheFileAlone) {
  const auto before = fs::last_write_time(bbs_ / "SYSTEM/BOARDS.DAT");
  const Bytes original = Get("SYSTEM/BOARDS.DAT");
  const Result result = Run({"set", "2", "max", "100"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "board 2 max is 100 already; BOARDS.DAT unchanged\n");
  EXPECT_EQ(Get("SYSTEM/BOARDS.DAT"), original);
  EXPECT_EQ(fs::last_write_time(bbs_ / "SYSTEM/BOARDS.DAT"), before);
}

TEST_F(SetTest, RefusedValuesLeaveEveryFileAsItWas) {
  const struct {
    std::vector<std::string> words;
    int status;
    std::string says;
  } cases[] = {
      {{"set", "1", "description", std::string(41, 'D')}, 2, "description holds at most 40 characters"},
      {{"set", "1", "base", "GENERAL12"}, 2, "base must be a DOS file name"},
      {{"set", "1", "base", ""}, 2, "base must be"},
      {{"set", "1", "base", "GEN.IDX"}, 2, "base must be"},
      {{"set", "1", "base", "MY BASE"}, 2, "base must be"},
      {{"set", "1", "base", ".."}, 2, "base must be"},
      {{"set", "1", "base", "..\\X"}, 2, "base must be"},
      {{"set", "1", "base", "A*"}, 2, "base must be"},
      {{"set", "2", "netmail", "C:\\BBS\\NETMAIL"}, 2, "netmail must end in a backslash"},
      {{"set", "2", "netmail", "C:\\" + std::string(37, 'N') + "\\"}, 2, "netmail holds at most 40 characters"},
      {{"set", "1", "nettype", "65536"}, 2, "nettype must be a number from 0 to 65535"},
      {{"set", "1", "nettype", "-1"}, 2, "nettype must be"},
      {{"set", "1", "max", "1e3"}, 2, "max must be"},
      {{"set", "1", "max", " 5"}, 2, "max must be"},
      {{"set", "1", "max", "99999999999999999999"}, 2, "max must be"},
      {{"set", "1", "tear", "10"}, 2, "tear must be a colour code value from 0 to 9"},
      {{"set", "1", "origin", "255"}, 2, "origin must be"},
      {{"set", "1", "usernote", "2"}, 2, "usernote must be 0 (off) or 1 (on)"},
      {{"set", "1", "description", "\xE6\xBC\xA2"}, 2, "CP437 does not have"},
      {{"set", "1", "description", "\xC3"}, 2, "not UTF-8"},
      {{"set", "0", "max", "5"}, 2, "\"0\" is no board number"},
      {{"set", "4", "max", "5"}, 2, "no board 4 in C:\\BBS\\SYSTEM\\BOARDS.DAT, which holds 3 boards"},
      {{"set", "4", "netmail", "C:\\BBS\\NEW\\"}, 2, "no board 4"},
      {{"set", "-1", "max", "5"}, 2, "no board number"},
      {{"set", "one", "max", "5"}, 2, "no board number"},
      {{"set", "1", "maximum", "5"}, 2, "no field \"maximum\""},
      {{"set", "1", "max"}, 2, "usage: q-boards"},
      {{"set", "1", "max", "5", "6"}, 2, "usage: q-boards"},
  };
  const std::string before = Snapshot();
  for (const auto& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += word + " ";
    SCOPED_TRACE(words);
    const Result result = Run(c.words);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(Snapshot(), before);
  }
}

// A set that fails at any host operation (a full disk, say) leaves
// BOARDS.DAT as it was or as the set makes it, and no work file.
TEST_F(SetTest, AFailedSetLeavesTheOldListOrTheNewOneAndNoWorkFile) {
  const Bytes original = Get("SYSTEM/BOARDS.DAT");
  dos::testing::FailOperation(0, dos::DosError::None);
  ASSERT_EQ(Run({"set", "2", "max", "7"}).status, 0);
  const std::uint64_t operations = dos::testing::OperationCount();
  const Bytes changed = Get("SYSTEM/BOARDS.DAT");
  ASSERT_NE(changed, original);
  for (std::uint64_t k = 1; k <= operations; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(operations));
    Put("SYSTEM/BOARDS.DAT", original);
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    const Result result = Run({"set", "2", "max", "7"});
    dos::testing::ResetFaults();
    const Bytes after = Get("SYSTEM/BOARDS.DAT");
    EXPECT_TRUE(after == original || after == changed) << after.size() << " bytes";
    if (after == original) {
      EXPECT_NE(result.status, 0) << result.out;
    }
    EXPECT_FALSE(Has("SYSTEM/boards.da$"));
  }
}

TEST_F(SetTest, WaitsForNoOneWhileQuimailHoldsTheLock) {
  dos::RecordFile held;
  held.Open("C:\\BBS\\SYSTEM\\BOARDS.DAT", BoardRecord::Size);
  ASSERT_EQ(held.TryLockExclusive(), dos::DosError::None);
  const std::string before = Snapshot();
  for (const std::vector<std::string>& words : {std::vector<std::string>{"set", "2", "max", "5"},
                                                std::vector<std::string>{"set", "2", "netmail", "C:\\BBS\\ECHO\\"}}) {
    const Result result = Run(words);
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("BOARDS.DAT is locked by another program"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find((bbs_ / "SYSTEM/BOARDS.DAT").string()), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(), before);
  }
  // Reading needs no lock.
  EXPECT_EQ(Run({"show", "2"}).status, 0);
  held.Close();
  EXPECT_EQ(Run({"set", "2", "max", "5"}).status, 0);
}

TEST_F(SetTest, NetmailBringsItsDirectoryAndMarkWhenMissing) {
  Result result = Run({"set", "2", "netmail", "C:\\BBS\\NET\\ECHO\\"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string host = bbs_.string();
  EXPECT_EQ(result.out, "Created directory C:\\BBS\\NET\\ (" + host + "/net)\n" +
                            "Created directory C:\\BBS\\NET\\ECHO\\ (" + host + "/net/echo)\n" +
                            "Created C:\\BBS\\NET\\ECHO\\HI-WATER.MRK (" + host + "/net/echo/hi-water.mrk) holding 1\n" +
                            "board 2 netmail set to C:\\BBS\\NET\\ECHO\\ (was empty)\n");
  EXPECT_EQ(Get("net/echo/hi-water.mrk"), (Bytes{0x01, 0x00}));
  EXPECT_EQ(Run({"show", "2"}).out.find("netmail: C:\\BBS\\NET\\ECHO\\\n") != std::string::npos, true);

  // A directory and a mark already there are taken as they are.
  Put("INBOUND/HI-WATER.MRK", {0x07, 0x00, 0xAA, 0xBB});
  result = Run({"set", "3", "netmail", "C:\\BBS\\INBOUND\\"});
  EXPECT_EQ(result.out, "board 3 netmail set to C:\\BBS\\INBOUND\\ (was empty)\n");
  EXPECT_EQ(Get("INBOUND/HI-WATER.MRK"), (Bytes{0x07, 0x00, 0xAA, 0xBB}));
}

TEST_F(SetTest, ABoardLeftUnnetworkedIsSetWithAWarningThatNamesTheMend) {
  const auto mend = [](const std::string& board) {
    return "q-boards: board " + board +
           ": netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, "
           "for example q-boards set " + board + " netmail 'C:\\BBS\\NETMAIL\\'\n";
  };
  const struct {
    std::vector<std::string> words;
    std::string said, warned;
  } cases[] = {
      {{"set", "1", "nettype", "2"}, "board 1 nettype set to 2 (was 0)\n",
       "q-boards: board 1: nettype 2 is neither 1 (networked) nor 0 (local): SCAN, TOSS and PURGE take the board "
       "for a local one and leave it alone\n"},
      {{"set", "1", "nettype", "1"}, "board 1 nettype set to 1 (was 2)\n", mend("1")},
      {{"set", "1", "netmail", "C:\\BBS\\NET\\"}, "", ""},
      {{"set", "1", "netmail", ""}, "board 1 netmail set to empty (was C:\\BBS\\NET\\)\n", mend("1")},
      {{"set", "1", "nettype", "0"}, "board 1 nettype set to 0 (was 1)\n", ""},
      {{"set", "1", "netmail", ""}, "board 1 netmail is empty already; BOARDS.DAT unchanged\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const Result result = Run(c.words);
    EXPECT_EQ(result.status, 0);
    if (!c.said.empty()) {
      EXPECT_EQ(result.out, c.said);
    }
    EXPECT_EQ(result.err, c.warned);
  }
  EXPECT_NE(Run({"show", "1"}).out.find("netmail: \n"), std::string::npos);
}

TEST_F(SetTest, NetmailThatCannotBeMadeLeavesTheBoardAsItWas) {
  const std::string before = Snapshot();
  const Result result = Run({"set", "2", "netmail", "Q:\\NET\\"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "q-boards: directory not created: Q:\\NET: drive Q: is not mapped in QUI_DRIVES; "
                        "BOARDS.DAT unchanged\n");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SetTest, TextsAreTypedInUtf8OrAsRawCp437) {
  // é is CP437 byte 0x82, ♥ the glyph of 0x03 (Ctrl-C, a colour code's lead).
  Result result = Run({"set", "1", "description", "\xE2\x99\xA5" "\x09" "Caf\xC3\xA9"});
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes stored = Get("SYSTEM/BOARDS.DAT");
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 7), (Bytes{6, 0x03, 0x09, 'C', 'a', 'f', 0x82}));
  EXPECT_NE(Run({"show", "1"}).out.find("description: \xE2\x99\xA5\xE2\x97\x8B" "Caf\xC3\xA9\n"), std::string::npos);

  ::setenv("QUI_CHARSET", "Cp437", 1);
  result = Run({"set", "1", "description", "\x82t\xE9"});
  EXPECT_EQ(result.status, 0) << result.err;
  stored = Get("SYSTEM/BOARDS.DAT");
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{3, 0x82, 't', 0xE9}));
  EXPECT_NE(Run({"show", "1"}).out.find("description: \x82t\xE9\n"), std::string::npos);
}

}  // namespace
}  // namespace boards_test
