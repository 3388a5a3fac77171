#include "mail/scan.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dos/error.h"
#include "dos/fault.h"
#include "dos/publish.h"
#include "exchange_fixture.h"
#include "mail/message_base.h"

namespace {

using exchange_test::Append;
using exchange_test::Bytes;
using exchange_test::HeaderBytes;
using exchange_test::ToBytes;
using exchange_test::Tree;

struct Message {
  std::uint16_t flags = 0;
  std::vector<std::string> lines;
  std::string note = {};
  int text_length = -1;  // -1: the size of all its lines
};

// An index record with a distinct value in every field that SCAN copies;
// its Attribute (0x1234) must not go out.
Bytes RecordBytes(std::uint32_t offset, std::uint32_t length, const Message& m) {
  Bytes b = mail_test::IndexRecordBytes(offset, length, m.flags, "Subject");
  mail_test::Put16(b, 10, 0x1234);
  mail_test::Put16(b, 12, 7);    // Cost
  mail_test::Put16(b, 15, 11);   // ReplyTo
  mail_test::Put16(b, 17, 12);   // NextReply
  mail_test::Put16(b, 19, 3);    // TimesRead
  const Bytes stamp = {0x01, 0x86, 0x65, 0x70, 0xE4, 0x80};  // 5 Mar 1995 14:07:09
  std::copy(stamp.begin(), stamp.end(), b.begin() + 27);
  mail_test::Put16(b, 33, 2);    // OrigZone
  mail_test::Put16(b, 35, 200);  // OrigNet
  mail_test::Put16(b, 37, 1);    // OrigNode
  mail_test::Put16(b, 39, 0);    // OrigPoint
  mail_test::PutText(b, 72, m.note);
  mail_test::Put16(b, 98, 1);    // DestZone
  mail_test::Put16(b, 100, 100); // DestNet
  mail_test::Put16(b, 102, 5);   // DestNode
  mail_test::Put16(b, 104, 3);   // DestPoint
  mail_test::PutText(b, 106, "All");
  return b;
}

// The header SCAN writes for a record of RecordBytes.
Bytes ExpectedHeader() {
  return HeaderBytes("Sysop", "All", "Subject", "05 Mar 95  14:07:09",
                     {3, 5, 1, 7, 200, 100, 1, 2, 3, 0, 11, 0x0100, 12});
}

// Writes GENERAL.IDX and GENERAL.MTX; returns the index bytes.
Bytes WriteBase(const Tree& tree, const std::vector<Message>& messages) {
  Bytes index, text;
  for (const Message& m : messages) {
    const std::size_t offset = text.size();
    for (const auto& line : m.lines) Append(text, mail_test::LineBytes(line));
    const auto length = m.text_length >= 0 ? static_cast<std::size_t>(m.text_length) : text.size() - offset;
    Append(index, RecordBytes(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), m));
  }
  mail_test::WriteBytes(tree.Msgs("GENERAL.IDX"), index);
  mail_test::WriteBytes(tree.Msgs("GENERAL.MTX"), text);
  return index;
}

Bytes Stored(const std::string& note_line, const std::string& text) {
  Bytes b = ExpectedHeader();
  Append(b, ToBytes(note_line + text));
  return b;
}

TEST(ScanBoard, FiveMessageBoard) {
  Tree tree;
  tree.board.SendUserNote = 1;
  const Bytes before = WriteBase(tree, {
      {0, {"Hello \x03\x04World", "^7caret", "", "|01bar \x8d"}, "nb"},
      {mail::flag::Deleted, {"deleted"}},
      {mail::flag::Held, {"held"}},
      {mail::flag::Sent, {"sent"}},
      {mail::flag::Permanent, {"fifth"}},
  });
  mail::ScanBoard(tree.board, tree.config);

  EXPECT_EQ(tree.NetFiles(), (std::vector<std::string>{"2.msg", "3.msg"}));
  EXPECT_EQ(tree.Read("NET", "2.msg"),
            Stored("\x01USERNOTE:nb\r", "Hello World\rcaret\r\r|01bar \x8d\r"));
  EXPECT_EQ(tree.Read("NET", "3.msg"), Stored("", "fifth\r"));
  EXPECT_EQ(tree.Mark(), 3);
  Bytes after = before;
  after[8] = 0x08;              // record 0: Sent
  after[4 * 248 + 8] = 0x0C;    // record 4: Permanent and Sent
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX"), after);
  EXPECT_EQ(mail::State().TotalCount, 5);
  EXPECT_EQ(mail::State().DoneCount, 2);
  EXPECT_EQ(mail::State().BoardTally, 2);
  EXPECT_TRUE(exchange_test::ScreenShows("Scanning 5 Messages"));

  // A second scan finds nothing left to send.
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.NetFiles().size(), 2u);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX"), after);
  EXPECT_EQ(mail::State().TotalCount, 10);
  EXPECT_EQ(mail::State().DoneCount, 2);
  EXPECT_EQ(mail::State().BoardTally, 0);
}

TEST(ScanBoard, UserNotesAndTextExtent) {
  const struct {
    const char* what;
    std::uint8_t send_note;
    Message message;
    std::string file_text;
  } cases[] = {
      {"note sent", 1, {0, {"a"}, "n"}, "\x01USERNOTE:n\ra\r"},
      {"empty note: no kludge line", 1, {0, {"a"}, ""}, "a\r"},
      {"board sends no notes", 0, {0, {"a"}, "n"}, "a\r"},
      {"text length 0", 1, {0, {"a", "b"}, "", 0}, ""},
      {"text length of the first line only", 0, {0, {"a", "b"}, "", 3}, "a\r"},
      {"an empty line", 0, {0, {""}}, "\r"},
  };
  for (const auto& [what, send_note, message, file_text] : cases) {
    Tree tree;
    tree.board.SendUserNote = send_note;
    WriteBase(tree, {message});
    mail::ScanBoard(tree.board, tree.config);
    EXPECT_EQ(tree.Read("NET", "2.msg"), Stored("", file_text)) << what;
  }
}

TEST(ScanBoard, NumbersFollowTheFilesInTheDirectory) {
  Tree tree;
  for (int n = 2; n <= 9; ++n) mail_test::WriteBytes(tree.Net(std::to_string(n) + ".MSG"), Bytes(190, 0));
  WriteBase(tree, {{0, {"new"}}});
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("NET", "10.msg"), Stored("", "new\r"));
  EXPECT_EQ(tree.Mark(), 10);
}

TEST(ScanBoard, EmptyBaseStillSetsTheMark) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("7.MSG"), Bytes(190, 0));
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Mark(), 7);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX"), Bytes{});
  EXPECT_NE(tree.Find("MSGS", "GENERAL.MTX"), "");
  EXPECT_TRUE(exchange_test::ScreenShows("Scanning 0 Messages"));
  EXPECT_EQ(mail::State().TotalCount, 0);
}

TEST(ScanBoard, VisitsRecordsBeyond32767) {
  Tree tree;
  const std::size_t count = 32770;
  Bytes index;
  index.reserve(count * 248);
  const Message sent{mail::flag::Sent, {}};
  const Message last{0, {}};
  for (std::size_t i = 0; i + 1 < count; ++i) Append(index, RecordBytes(0, 0, sent));
  Append(index, RecordBytes(0, 5, last));
  mail_test::WriteBytes(tree.Msgs("GENERAL.IDX"), index);
  mail_test::WriteBytes(tree.Msgs("GENERAL.MTX"), mail_test::LineBytes("end"));
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("NET", "2.msg"), Stored("", "end\r"));
  EXPECT_EQ(mail::State().TotalCount, 32770);
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX")[(count - 1) * 248 + 8], mail::flag::Sent);
}

TEST(ScanBoard, TextBeyondTheEndOfTheTextFileStops) {
  Tree tree;
  WriteBase(tree, {{0, {"a"}, "", 40}});
  EXPECT_THROW(mail::ScanBoard(tree.board, tree.config), dos::RuntimeError);
  // The message was not marked as sent, and no file was started for it.
  EXPECT_EQ(tree.Read("MSGS", "GENERAL.IDX")[8], 0);
  EXPECT_EQ(tree.NetFiles(), std::vector<std::string>{});
  EXPECT_EQ(tree.Mark(), 1);
}

}  // namespace

namespace {

// Writes a base of three outbound messages ("one", "two", "three") and
// scans it with the k-th I/O operation failing; true when the scan ran
// through (k lies beyond its last operation).
bool ScanThreeWithFailure(Tree& tree, std::uint64_t k) {
  WriteBase(tree, {{0, {"one"}}, {0, {"two"}}, {0, {"three"}}});
  dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
  bool finished = false;
  try {
    mail::ScanBoard(tree.board, tree.config);
    finished = true;
  } catch (const dos::RuntimeError&) {
  }
  dos::testing::ResetFaults();
  return finished;
}

// SCAN of three messages with the k-th I/O operation failing, for every k:
// a message marked Sent always has its complete file in the directory, no
// file is cut short, and no file has a number above the mark.
TEST(ScanBoardFaults, SentMessagesAlwaysHaveTheirFiles) {
  bool finished = false;
  std::uint64_t k = 0;
  while (!finished && ++k < 400) {
    Tree tree;
    finished = ScanThreeWithFailure(tree, k);
    const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
    std::vector<Bytes> files;
    for (const auto& name : tree.NetFiles()) {
      files.push_back(tree.Read("NET", name));
      EXPECT_LE(std::stoi(name), tree.Mark()) << "k=" << k;
    }
    const char* texts[] = {"one\r", "two\r", "three\r"};
    for (const Bytes& file : files) {
      EXPECT_TRUE(file == Stored("", texts[0]) || file == Stored("", texts[1]) ||
                  file == Stored("", texts[2]))
          << "k=" << k << ": a file of " << file.size() << " bytes";
    }
    int sent = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      if ((index[i * 248 + 8] & mail::flag::Sent) == 0) continue;
      ++sent;
      EXPECT_NE(std::find(files.begin(), files.end(), Stored("", texts[i])), files.end())
          << "k=" << k << " message " << i;
    }
    if (finished) {
      EXPECT_EQ(sent, 3);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 10u) << "every operation of the run was failed once";
}

}  // namespace

namespace {

// A stop after messages' files were published and before their Sent flags
// (with the board's record empty): the rerun finds a file holding exactly
// what a message would be and only sets Sent. Anything else is no proof
// and the message goes out.
TEST(ScanBoard, AMessageWrittenBeforeAStopIsOnlyMarkedSent) {
  const struct {
    const char* what;
    Bytes at_mark;  // the file numbered at the mark (7)
    std::vector<std::string> written;  // the files written out after it
  } cases[] = {
      {"its very bytes", Stored("", "one\r"), {"two\r"}},
      {"another message's bytes", Stored("", "two\r"), {"one\r"}},
      {"cut short", Stored("", "one"), {"one\r", "two\r"}},
      {"one byte more", Stored("", "one\r\r"), {"one\r", "two\r"}},
  };
  for (const auto& [what, at_mark, written] : cases) {
    Tree tree;
    WriteBase(tree, {{mail::flag::Sent, {"zero"}}, {0, {"one"}}, {0, {"two"}}});
    mail_test::WriteBytes(tree.Net("7.MSG"), at_mark);
    mail::ScanBoard(tree.board, tree.config);
    std::vector<std::string> files = {"7.MSG"};
    for (std::size_t n = 0; n < written.size(); ++n) {
      files.push_back(std::to_string(8 + n) + ".msg");
      EXPECT_EQ(tree.Read("NET", files.back()), Stored("", written[n])) << what;
    }
    EXPECT_EQ(tree.NetFiles(), files) << what;
    EXPECT_EQ(tree.Read("NET", "7.MSG"), at_mark) << what;
    const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
    EXPECT_EQ(index[248 + 8] & index[2 * 248 + 8] & mail::flag::Sent, mail::flag::Sent) << what;
    EXPECT_EQ(mail::State().DoneCount, 2) << what;
  }
}

// Numbers above 32767 never raise the mark, so a file may wait at the next
// number; it is left as it is and the message takes the number after it.
TEST(ScanBoard, AFileAlreadyAtTheNextNumberIsNeverOverwritten) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("32767.MSG"), Bytes(190, 0));
  mail_test::WriteBytes(tree.Net("32768.MSG"), ToBytes("inbound"));
  WriteBase(tree, {{0, {"out"}}});
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Read("NET", "32768.MSG"), ToBytes("inbound"));
  EXPECT_EQ(tree.Read("NET", "32769.msg"), Stored("", "out\r"));
  EXPECT_EQ(tree.Mark(), 32769);
}

TEST(ScanBoard, RemovesTheWorkFilesOfAStoppedScan) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("5.MS$"), Bytes(100, 0));
  mail_test::WriteBytes(tree.Net("4.MSG"), Bytes(190, 0));
  mail::ScanBoard(tree.board, tree.config);
  EXPECT_EQ(tree.NetFiles(), std::vector<std::string>{"4.MSG"});
}

// SCAN of three messages with the k-th I/O operation failing, for every k
// and both ways of publishing a file, then a SCAN that runs through: each
// message is in exactly one file, whole, and marked Sent.
TEST(ScanBoardFaults, ARerunAfterAFailureSendsEachMessageExactlyOnce) {
  const char* texts[] = {"one\r", "two\r", "three\r"};
  for (const bool work_names : {false, true}) {
    dos::testing::PublishUnderWorkNames(work_names);
    bool finished = false;
    std::uint64_t k = 0;
    while (!finished && ++k < 400) {
      Tree tree;
      finished = ScanThreeWithFailure(tree, k);
      mail::ScanBoard(tree.board, tree.config);
      std::vector<Bytes> files;
      for (const auto& name : tree.NetFiles()) files.push_back(tree.Read("NET", name));
      for (const char* text : texts) {
        EXPECT_EQ(std::count(files.begin(), files.end(), Stored("", text)), 1)
            << "k=" << k << " work names " << work_names << ": " << text;
      }
      EXPECT_EQ(files.size(), 3u) << "k=" << k << " work names " << work_names;
      const Bytes index = tree.Read("MSGS", "GENERAL.IDX");
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(index[i * 248 + 8], mail::flag::Sent) << "k=" << k;
    }
    EXPECT_TRUE(finished);
  }
  dos::testing::PublishUnderWorkNames(false);
}

}  // namespace

namespace {

// The root of a Tree: the directory that holds NET/ and MSGS/.
std::string RootOf(const Tree& tree) {
  const std::string net = tree.Net("");
  return net.substr(0, net.size() - 4);
}

// A copy of `from`'s NET/ and MSGS/ in `to`, with the files that `lost`
// picks out of the journal back at their bytes of their last sync.
void CopyAfterCut(const Tree& from, const Tree& to, const std::vector<exchange_test::Unsynced>& unsynced,
                  std::uint64_t lost) {
  for (const char* dir : {"NET", "MSGS"}) {
    std::filesystem::remove_all(RootOf(to) + dir);
    std::filesystem::copy(RootOf(from) + dir, RootOf(to) + dir, std::filesystem::copy_options::recursive);
  }
  for (std::size_t i = 0; i < unsynced.size(); ++i) {
    if ((lost & (std::uint64_t{1} << i)) == 0) continue;
    ASSERT_EQ(unsynced[i].path.rfind(RootOf(from), 0), 0u) << unsynced[i].path;
    const std::string path = RootOf(to) + unsynced[i].path.substr(RootOf(from).size());
    if (std::filesystem::exists(path)) mail_test::WriteBytes(path, unsynced[i].bytes);
  }
}

// Which files of a journal of `count` lose their unsynced writes: every
// combination when there are few, else none, all and a fixed sample.
std::vector<std::uint64_t> LossesToTry(std::size_t count) {
  if (count <= 4) {
    std::vector<std::uint64_t> all;
    for (std::uint64_t lost = 0; lost < (std::uint64_t{1} << count); ++lost) all.push_back(lost);
    return all;
  }
  const std::uint64_t every = (std::uint64_t{1} << count) - 1;
  std::vector<std::uint64_t> some = {0, every};
  std::uint64_t state = 0x9E3779B97F4A7C15ULL ^ count;
  for (int n = 0; n < 14; ++n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    some.push_back((state >> 17) & every);
  }
  return some;
}

// A power cut at host operation k of a SCAN of 40 messages (five batches):
// the files written since their last sync losing those writes in many
// combinations, then a SCAN again: every message is in exactly one stored
// message file, byte for byte, and marked Sent. What else the cut left in
// the directory is a file it emptied.
TEST(ScanBoardPowerCut, ACutAtAnyInstantLosesAndDoublesNothing) {
  constexpr int Messages = 40;
  std::vector<Message> messages;
  std::vector<Bytes> expected;
  for (int n = 0; n < Messages; ++n) {
    messages.push_back({0, {"Message " + std::to_string(n)}});
    expected.push_back(Stored("", "Message " + std::to_string(n) + "\r"));
  }
  mail::testing::SetScanBatch(8);
  std::uint64_t operations = 0;
  {
    Tree tree;
    WriteBase(tree, messages);
    dos::testing::FailOperation(0, dos::DosError::None);
    mail::ScanBoard(tree.board, tree.config);
    operations = dos::testing::OperationCount();
    dos::testing::ResetFaults();
    ASSERT_EQ(tree.NetFiles().size(), static_cast<std::size_t>(Messages));
  }
  int cuts = 0;
  for (std::uint64_t k = 1; k <= operations; k += operations / 47 + 1) {
    Tree cut;
    WriteBase(cut, messages);
    const std::string journal = cut.Msgs("journal");
    const int status = exchange_test::RunUntilPowerCut(k, journal, [&] { mail::ScanBoard(cut.board, cut.config); });
    ASSERT_NE(status, -1) << "cut at " << k;
    if (status == exchange_test::FinishedBeforeCut) continue;
    ASSERT_EQ(status, 0) << "cut at " << k;
    const std::vector<exchange_test::Unsynced> unsynced = exchange_test::ReadPowerCutJournal(journal);
    std::filesystem::remove(journal);
    ++cuts;
    for (const std::uint64_t lost : LossesToTry(unsynced.size())) {
      Tree after;
      CopyAfterCut(cut, after, unsynced, lost);
      mail::State() = {};
      mail::ScanBoard(after.board, after.config);
      const std::string when = "cut at " + std::to_string(k) + " of " + std::to_string(operations) + ", lost " +
                               std::to_string(lost);
      std::vector<Bytes> files;
      for (const auto& name : after.NetFiles()) files.push_back(after.Read("NET", name));
      for (const Bytes& message : expected) {
        EXPECT_EQ(std::count(files.begin(), files.end(), message), 1) << when;
      }
      for (const Bytes& file : files) {
        EXPECT_TRUE(file.empty() || std::find(expected.begin(), expected.end(), file) != expected.end())
            << when << ": a file of " << file.size() << " bytes";
      }
      const Bytes index = after.Read("MSGS", "GENERAL.IDX");
      for (int n = 0; n < Messages; ++n) {
        EXPECT_EQ(index[static_cast<std::size_t>(n) * 248 + 8] & mail::flag::Sent, mail::flag::Sent)
            << when << ", message " << n;
      }
    }
  }
  EXPECT_GT(cuts, 40);
  mail::testing::SetScanBatch(2048);
}

}  // namespace
