// `q-boards check`, `list` and `show` on a healthy tree and on damaged ones.
#include <functional>

#include "boards/board_fields.h"
#include "boards_fixture.h"
#include "mail/mail_fixture.h"

namespace boards_test {
namespace {

struct Message {
  std::uint16_t flags = 0;
  std::vector<std::string> lines;
};

class CheckTest : public BoardsTest {
 protected:
  // Board 1 (PRIVATE) holds three messages, one deleted; board 2 (GENERAL)
  // is networked, its mail directory C:\BBS\NETMAIL\ with its mark, and
  // holds two messages.
  void SetUp() override {
    BoardsTest::SetUp();
    WriteBase("MSGS/PRIVATE", {{0, {"Hello", ""}}, {mail_test_deleted, {"gone"}}, {0, {"Bye"}}});
    WriteBase("MSGS/GENERAL", {{0, {"One line"}}, {0, {"Two", "lines"}}});
    ASSERT_EQ(Run({"set", "2", "netmail", "C:\\BBS\\NETMAIL\\"}).status, 0);
  }

  static constexpr std::uint16_t mail_test_deleted = 0x0001;

  void WriteBase(const std::string& stem, const std::vector<Message>& messages) {
    Bytes index;
    Bytes text;
    for (const Message& message : messages) {
      const std::size_t offset = text.size();
      for (const std::string& line : message.lines) {
        const Bytes record = mail_test::LineBytes(line);
        text.insert(text.end(), record.begin(), record.end());
      }
      const Bytes record = mail_test::IndexRecordBytes(static_cast<std::uint32_t>(offset),
                                                       static_cast<std::uint32_t>(text.size() - offset),
                                                       message.flags);
      index.insert(index.end(), record.begin(), record.end());
    }
    Put(stem + ".IDX", index);
    Put(stem + ".MTX", text);
  }

  std::string HostOf(const std::string& relative) const { return (bbs_ / relative).string(); }
};

TEST_F(CheckTest, AHealthyTreeIsSaidToBeSoAndLeftAsItWas) {
  const std::string before = Snapshot();
  const Result result = Run({"check"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "All 2 boards are healthy.\n");
  EXPECT_EQ(result.err, "");
  // A board whose base is not made yet is healthy too: quimail makes it.
  fs::remove(bbs_ / "MSGS/PRIVATE.IDX");
  fs::remove(bbs_ / "MSGS/PRIVATE.MTX");
  const std::string without = Snapshot();
  EXPECT_EQ(Run({"check"}).out, "All 2 boards are healthy.\n");
  EXPECT_EQ(Snapshot(), without);
  EXPECT_NE(before, without);
}

TEST_F(CheckTest, ListAndShowGiveTheBoardsAsTheyAre) {
  Result result = Run({"list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "1  nettype 0  max 100  live 2  deleted 1  Private E-Mail\n"
            "2  nettype 1  max 100  live 2  deleted 0  General Messages  netmail C:\\BBS\\NETMAIL\\ (" +
                HostOf("netmail") + ")\n");
  EXPECT_EQ(Run({}).out, result.out);
  result = Run({"show", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "description: General Messages\n"
            "base: GENERAL\n"
            "netmail: C:\\BBS\\NETMAIL\\\n"
            "nettype: 1\n"
            "max: 100\n"
            "tear: 9\n"
            "origin: 5\n"
            "usernote: 1\n");
  // Every value shown is one that set takes back unchanged.
  const std::string tree = Snapshot();
  for (const boards::FieldName& entry : boards::Fields()) {
    const std::string prefix = std::string(entry.name) + ": ";
    const std::size_t at = result.out.find(prefix);
    const std::string value = result.out.substr(at + prefix.size(), result.out.find('\n', at) - at - prefix.size());
    EXPECT_EQ(Run({"set", "2", std::string(entry.name), value}).status, 0) << entry.name;
  }
  EXPECT_EQ(Snapshot(), tree);
}

TEST_F(CheckTest, ListShowsAnEmptyOrUnmappedMailDirectory) {
  Bytes boards = Get("SYSTEM/BOARDS.DAT");
  const std::string unmapped = "Q:\\NET\\";
  boards[records::BoardRecord::Size + 54] = static_cast<std::uint8_t>(unmapped.size());
  std::copy(unmapped.begin(), unmapped.end(), boards.begin() + records::BoardRecord::Size + 55);
  Put("SYSTEM/BOARDS.DAT", boards);
  EXPECT_NE(Run({"list"}).out.find("netmail Q:\\NET\\ (drive Q: is not mapped in QUI_DRIVES)\n"), std::string::npos);
  boards[records::BoardRecord::Size + 54] = 0;
  Put("SYSTEM/BOARDS.DAT", boards);
  EXPECT_NE(Run({"list"}).out.find("General Messages  netmail is empty: SCAN, TOSS and PURGE leave the board alone; "
                                   "give it a mail directory of its own, for example q-boards set 2 netmail "
                                   "'C:\\BBS\\NETMAIL\\'\n"),
            std::string::npos);
}

TEST_F(CheckTest, EveryDamageIsOneLineNamingTheBoardAndTheFile) {
  const Bytes index = Get("MSGS/GENERAL.IDX");
  const Bytes text = Get("MSGS/GENERAL.MTX");
  const auto patch_bytes = [](Bytes& content, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
  };
  const auto patch = [this](const std::string& relative, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes content = Get(relative);
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
    Put(relative, content);
  };
  const struct {
    std::string name;
    std::function<void()> damage;
    std::string line;  // after "board 2: "
  } cases[] = {
      {"text beyond the end",
       [&] { patch("MSGS/GENERAL.IDX", 248 + 4, {0x20}); },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + HostOf("MSGS/GENERAL.IDX") +
           "): message 2: its text (bytes 10 to 42) lies beyond the end of GENERAL.MTX (22 bytes)"},
      {"a missing marker",
       [&] { patch("MSGS/GENERAL.MTX", 15, {0x41}); },
       "C:\\BBS\\MSGS\\GENERAL.MTX (" + HostOf("MSGS/GENERAL.MTX") +
           "): message 2: no line record at byte 15 (the byte there is 65, not the marker 255)"},
      {"a line record past the message's end",
       [&] { patch("MSGS/GENERAL.IDX", 4, {9}); },
       "C:\\BBS\\MSGS\\GENERAL.MTX (" + HostOf("MSGS/GENERAL.MTX") +
           "): message 1: the line record at byte 0 runs past the end of the message's text at byte 9"},
      {"a text that starts inside a line record",
       [&] { patch("MSGS/GENERAL.IDX", 248, {11}); patch("MSGS/GENERAL.IDX", 248 + 4, {11}); },
       "C:\\BBS\\MSGS\\GENERAL.MTX (" + HostOf("MSGS/GENERAL.MTX") +
           "): message 2: no line record at byte 11 (the byte there is 3, not the marker 255)"},
      {"a negative text offset",
       [&] { patch("MSGS/GENERAL.IDX", 248, {0xFF, 0xFF, 0xFF, 0xFF}); },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + HostOf("MSGS/GENERAL.IDX") +
           "): message 2: its text offset -1 and length 12 name no part of GENERAL.MTX"},
      {"the text file missing",
       [&] { fs::remove(bbs_ / "MSGS/GENERAL.MTX"); },
       "C:\\BBS\\MSGS\\GENERAL.MTX (" + bbs_.string() + "/MSGS/general.mtx): missing, while GENERAL.IDX is there"},
      {"the index file missing",
       [&] { fs::remove(bbs_ / "MSGS/GENERAL.IDX"); },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + bbs_.string() + "/MSGS/general.idx): missing, while GENERAL.MTX is there"},
      {"a partial index record",
       [&] {
         const Bytes whole = Get("MSGS/GENERAL.IDX");
         Put("MSGS/GENERAL.IDX", Bytes(whole.begin(), whole.begin() + 248 + 148));
       },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + HostOf("MSGS/GENERAL.IDX") +
           "): a partial index record of 148 bytes after message 1 (a record has 248)"},
      {"a linked mark",
       [&] {
         fs::rename(bbs_ / "netmail/hi-water.mrk", root_ / "elsewhere.mrk");
         fs::create_symlink(root_ / "elsewhere.mrk", bbs_ / "netmail/hi-water.mrk");
       },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): a symbolic link, which quimail never follows: it leaves the board alone"},
      {"a hard-linked mark",
       [&] { fs::create_hard_link(bbs_ / "netmail/hi-water.mrk", root_ / "outside.mrk"); },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): a hard link (the file has another name too), which quimail never writes through: it leaves the "
           "board alone"},
      {"an index file linked out of the tree",
       [&] {
         fs::rename(bbs_ / "MSGS/GENERAL.IDX", root_ / "elsewhere.idx");
         fs::create_symlink(root_ / "elsewhere.idx", bbs_ / "MSGS/GENERAL.IDX");
       },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + HostOf("MSGS/GENERAL.IDX") +
           "): a symbolic link leading out of the BBS's directories, so quimail leaves the board alone"},
      {"a short mark", [&] { Put("netmail/hi-water.mrk", {0x05}); },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): 1 byte, not the 2 of the mark: damaged; TOSS takes the files the board's record of exchanged "
           "messages has not seen"},
      {"an empty mark", [&] { Put("netmail/hi-water.mrk", {}); },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): 0 bytes, not the 2 of the mark: damaged; TOSS takes the files the board's record of exchanged "
           "messages has not seen"},
      {"a stored message file that TOSS sets aside",
       [&] { fs::create_symlink(root_ / "elsewhere.msg", bbs_ / "netmail/7.msg"); },
       "C:\\BBS\\NETMAIL\\7.msg (" + HostOf("netmail/7.msg") +
           "): a symbolic link, never followed; the next TOSS sets it aside as 7.BAD"},
      {"a half-done purge", [&] { Put("netmail/hi-water.prg", {}); },
       "C:\\BBS\\NETMAIL\\HI-WATER.PRG (" + HostOf("netmail/hi-water.prg") +
           "): a half-done PURGE; the next quimail run on this directory finishes it"},
      {"no mark", [&] { fs::remove(bbs_ / "netmail/hi-water.mrk"); },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): missing (the first TOSS or SCAN makes it; PURGE needs it)"},
      {"a read-only index file",
       [&] { fs::permissions(bbs_ / "MSGS/GENERAL.IDX", fs::perms::owner_read | fs::perms::group_read); },
       "C:\\BBS\\MSGS\\GENERAL.IDX (" + HostOf("MSGS/GENERAL.IDX") +
           "): read-only, so quimail stops with error 5 when it opens it"},
      {"a read-only mark",
       [&] { fs::permissions(bbs_ / "netmail/hi-water.mrk", fs::perms::owner_read); },
       "C:\\BBS\\NETMAIL\\HI-WATER.MRK (" + HostOf("netmail/hi-water.mrk") +
           "): read-only, so quimail stops with error 5 when it opens it"},
      {"a pack stopped between its renames",
       [&] {
         Put("MSGS/GENERAL.ID$", index);  // the packed index, which fits the text file in place
         Bytes old = index;
         old.insert(old.end(), index.begin(), index.begin() + 248);
         patch_bytes(old, 2 * 248, {100});  // the old index's last message beyond the end
         Put("MSGS/GENERAL.IDX", old);
       },
       "C:\\BBS\\MSGS\\GENERAL.ID$ (" + HostOf("MSGS/GENERAL.ID$") +
           "): a PACK stopped between its two renames; the next quimail run puts it in place of GENERAL.IDX"},
      {"a work file of an unfinished pack", [&] { Put("MSGS/GENERAL.MT$", text); },
       "C:\\BBS\\MSGS\\GENERAL.MT$ (" + HostOf("MSGS/GENERAL.MT$") +
           "): left by a PACK that did not finish; the next PACK makes it anew"},
      {"no mail directory", [&] { fs::remove_all(bbs_ / "netmail"); },
       "C:\\BBS\\NETMAIL\\ (" + bbs_.string() + "/netmail): the mail directory is missing"},
  };
  const Bytes boards = Get("SYSTEM/BOARDS.DAT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bbs_ / "netmail");
    fs::create_directories(bbs_ / "netmail");
    Put("netmail/hi-water.mrk", {0x01, 0x00});
    fs::remove(bbs_ / "MSGS/GENERAL.IDX");
    fs::remove(bbs_ / "MSGS/GENERAL.ID$");
    fs::remove(bbs_ / "MSGS/GENERAL.MT$");
    Put("MSGS/GENERAL.IDX", index);
    Put("MSGS/GENERAL.MTX", text);
    Put("SYSTEM/BOARDS.DAT", boards);
    c.damage();
    dos::detail::ForgetListings();
    const std::string before = Snapshot();
    const Result result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "board 2: " + c.line + "\n1 problem found (1 of 2 boards).\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(CheckTest, BoardSettingsThatQuimailCannotWorkWith) {
  Bytes boards = Get("SYSTEM/BOARDS.DAT");
  const std::size_t second = records::BoardRecord::Size;
  boards[second + 54] = 0;                                    // netmail empty
  boards[41] = 3, boards[42] = 'A', boards[43] = '\\', boards[44] = 'B';  // base "A\B"
  const Bytes tail = {1, 2, 3};
  boards.insert(boards.end(), tail.begin(), tail.end());
  Put("SYSTEM/BOARDS.DAT", boards);
  fs::permissions(bbs_ / "SYSTEM/BOARDS.DAT", fs::perms::owner_read);
  fs::remove_all(bbs_ / "MSGS");
  const Result result = Run({"check"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "C:\\BBS\\SYSTEM\\BOARDS.DAT (" + HostOf("SYSTEM/BOARDS.DAT") +
                "): read-only, so quimail, which opens it for writing, says it is not found\n"
                "QUILLATE.DAT: MessagePath C:\\BBS\\MSGS\\ (" + bbs_.string() +
                "/msgs): the directory of the message bases is missing\n"
                "BOARDS.DAT: C:\\BBS\\SYSTEM\\BOARDS.DAT (" + HostOf("SYSTEM/BOARDS.DAT") +
                "): a partial board record of 3 bytes after board 2\n"
                "board 1: base \"A\\B\" cannot name the files of a message base\n"
                "board 2: netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory "
                "of its own, for example q-boards set 2 netmail 'C:\\BBS\\NETMAIL\\'\n"
                "5 problems found (2 of 2 boards).\n");
}

TEST_F(CheckTest, ABaseDamagedThroughoutShowsItsFirstProblemsAndTheirCount) {
  std::vector<Message> messages(30, Message{0, {"x"}});
  WriteBase("MSGS/GENERAL", messages);
  Put("MSGS/GENERAL.MTX", {});
  const Result result = Run({"check"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 22);
  EXPECT_NE(result.out.find("board 2: 10 more problems of this board not shown\n30 problems found (1 of 2 boards).\n"),
            std::string::npos)
      << result.out;
}

TEST_F(CheckTest, MissingConfigurationFilesAreNamedWithWhereTheyWereLookedFor) {
  const struct {
    std::string remove;
    std::string line;
  } cases[] = {
      {"QUILLATE.DAT", "q-boards: QUILLATE.DAT not opened: C:\\BBS\\QUILLATE.DAT (" + bbs_.string() +
                           "/quillate.dat): no such file or directory\n"},
      {"SYSTEM/BOARDS.DAT", "q-boards: BOARDS.DAT not opened: C:\\BBS\\SYSTEM\\BOARDS.DAT (" + bbs_.string() +
                                "/SYSTEM/boards.dat): no such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remove);
    fs::rename(bbs_ / c.remove, root_ / "aside");
    dos::detail::ForgetListings();
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"list"}, {"show", "1"}, {"set", "1", "max", "5"}, {"check"}}) {
      const Result result = Run(words);
      EXPECT_EQ(result.status, 1) << words[0];
      EXPECT_EQ(result.out, "") << words[0];
      EXPECT_EQ(result.err, c.line) << words[0];
    }
    fs::rename(root_ / "aside", bbs_ / c.remove);
  }
  // A QUILLATE.DAT cut short stops as quimail's does, with error 100.
  Bytes config = Get("QUILLATE.DAT");
  config.resize(100);
  Put("QUILLATE.DAT", config);
  const Result result = Run({"list"});
  EXPECT_EQ(result.status, 100);
  EXPECT_EQ(result.err, "q-boards: Runtime error 100: disk read error, reading C:\\BBS\\QUILLATE.DAT (" +
                            HostOf("QUILLATE.DAT") + ")\n");
}

}  // namespace
}  // namespace boards_test
