#include "mail/pack.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing.h"
#include "dos/error.h"
#include "dos/fault.h"
#include "mail/run_state.h"
#include "mail_fixture.h"

namespace {

using mail::flag::Deleted;
using mail::flag::Permanent;
using mail_test::Bytes;
using mail_test::TestMessage;

// Message n: n % 4 lines of varying length, some of them empty.
std::vector<TestMessage> Board(int count, const std::set<int>& deleted = {},
                               const std::set<int>& permanent = {}) {
  std::vector<TestMessage> messages;
  for (int n = 0; n < count; ++n) {
    TestMessage message;
    if (deleted.count(n)) message.flags |= Deleted;
    if (permanent.count(n)) message.flags |= Permanent;
    message.flags |= 0x0100;  // a bit this system does not use travels along
    for (int line = 0; line < n % 4; ++line) {
      message.lines.push_back(std::string(static_cast<std::size_t>((n * 7 + line * 13) % 40), 'a' + n % 26));
    }
    messages.push_back(message);
  }
  return messages;
}

std::set<int> Range(int first, int last) {
  std::set<int> numbers;
  for (int n = first; n <= last; ++n) numbers.insert(n);
  return numbers;
}

// The board as it must read after packing: the kept messages in order, their
// text moved together, every other byte of their records unchanged.
std::pair<Bytes, Bytes> Expected(const std::pair<Bytes, Bytes>& original, const std::vector<int>& kept) {
  Bytes index, text;
  for (const int n : kept) {
    Bytes record(original.first.begin() + n * 248, original.first.begin() + (n + 1) * 248);
    const std::uint32_t offset = mail_test::Get32(record, 0);
    const std::uint32_t length = mail_test::Get32(record, 4);
    mail_test::Put32(record, 0, static_cast<std::uint32_t>(text.size()));
    text.insert(text.end(), original.second.begin() + offset, original.second.begin() + offset + length);
    index.insert(index.end(), record.begin(), record.end());
  }
  return {index, text};
}

std::vector<int> Numbers(const std::set<int>& numbers) { return {numbers.begin(), numbers.end()}; }

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::testing::UseModelOnly();
    console::Out().SetWindow(2, 8, 78, 17);
    console::Out().GotoXY(1, 10);
    mail::State() = {};
  }
  void TearDown() override { dos::testing::ResetFaults(); }

  std::pair<Bytes, Bytes> Read() const {
    return {mail_test::ReadBytes(dir.Found("BOARD.IDX")), mail_test::ReadBytes(dir.Found("BOARD.MTX"))};
  }
  bool WorkFilesLeft() const {
    return mail_test::FileExists(dir.Found("BOARD.ID$")) || mail_test::FileExists(dir.Found("BOARD.MT$"));
  }
  void Pack(std::uint16_t max_messages) { mail::PackBoard(dir.Dir(), "board", max_messages); }

  mail_test::TempDir dir;
};

struct ShapeCase {
  std::string name;
  std::vector<TestMessage> messages;
  std::uint16_t max_messages;
  std::vector<int> kept;  // empty with rebuilt false: unchanged
  bool rebuilt;
};

std::vector<ShapeCase> Shapes() {
  std::vector<int> live_of_120;
  for (int n = 0; n < 120; n += 4) live_of_120.push_back(n);
  std::set<int> deleted_of_120 = Range(0, 119);
  for (int n : live_of_120) deleted_of_120.erase(n);
  // Record 149 is deleted, so the newest 100 live messages reach back to 49.
  std::vector<int> older_permanent = {10, 20};
  for (int n = 49; n < 149; ++n) older_permanent.push_back(n);
  std::vector<int> newest_with_deleted = Numbers(Range(30, 99));
  for (int n = 120; n < 150; ++n) newest_with_deleted.push_back(n);
  // 600 records, deleted ones on both sides of the index read blocks' edges
  // (256 and 512): the newest 500 live messages reach back to record 95.
  const std::set<int> block_edges = {0, 255, 256, 511, 512, 599};
  std::vector<int> across_blocks = {1, 50};
  for (int n = 95; n <= 598; ++n) {
    if (!block_edges.count(n)) across_blocks.push_back(n);
  }
  return {
      {"empty board", {}, 100, {}, false},
      {"none deleted under the limit", Board(60), 100, {}, false},
      {"one deleted", Board(60, {10}), 100, [] { auto k = Numbers(Range(0, 59)); k.erase(k.begin() + 10); return k; }(), true},
      {"over the limit", Board(150), 100, Numbers(Range(50, 149)), true},
      {"deleted inside the kept range", Board(150, Range(100, 119)), 100, newest_with_deleted, true},
      {"fewer live than the limit", Board(120, deleted_of_120), 100, live_of_120, true},
      {"MaxMessages 0", Board(20, {3}, {3, 5, 19}), 0, {3, 5, 19}, true},
      {"Permanent in both ranges", Board(150, {20, 149}, {10, 20, 49, 149}), 100, older_permanent, true},
      {"across index read blocks", Board(600, block_edges, {1, 50}), 500, across_blocks, true},
  };
}

TEST_F(PackTest, BoardShapes) {
  for (const auto& c : Shapes()) {
    SetUp();
    const auto original = mail_test::WriteBoard(dir, "BOARD", c.messages);
    Pack(c.max_messages);
    const auto after = Read();
    const auto expected = c.rebuilt ? Expected(original, c.kept) : original;
    EXPECT_EQ(after.first, expected.first) << c.name;
    EXPECT_EQ(after.second, expected.second) << c.name;
    EXPECT_FALSE(WorkFilesLeft()) << c.name;
    const auto saved = static_cast<std::int32_t>(c.rebuilt ? c.kept.size() : c.messages.size());
    EXPECT_EQ(mail::State().DoneCount, saved) << c.name;
    EXPECT_EQ(mail::State().TotalCount, static_cast<std::int32_t>(c.messages.size())) << c.name;
    EXPECT_EQ(console::testing::RowText(17).substr(45, 25), "Finished Packing        \xB3") << c.name;
    EXPECT_EQ(console::testing::RowText(17).substr(71, 6), mail_test::PadTally(saved)) << c.name;
  }
}

TEST_F(PackTest, PackedTextIsContiguous) {
  mail_test::WriteBoard(dir, "BOARD", Board(150, Range(100, 119), {7}));
  Pack(100);
  const auto [index, text] = Read();
  ASSERT_EQ(index.size() % 248, 0u);
  std::uint32_t next = 0;
  for (std::size_t at = 0; at < index.size(); at += 248) {
    EXPECT_EQ(mail_test::Get32(index, at), next) << "record " << at / 248;
    next += mail_test::Get32(index, at + 4);
  }
  EXPECT_EQ(next, text.size());
}

TEST_F(PackTest, DamagedTextStopsTheRunAndLeavesTheBoard) {
  auto original = mail_test::WriteBoard(dir, "BOARD", Board(10, {2}));
  original.second[mail_test::Get32(original.first, 5 * 248)] = 0x41;  // message 5's first marker
  mail_test::WriteBytes(dir.Found("BOARD.MTX"), original.second);
  try {
    Pack(100);
    FAIL() << "damaged text packed";
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 100);
    EXPECT_NE(error.DosName().find(".MTX at byte " + std::to_string(mail_test::Get32(original.first, 5 * 248))),
              std::string::npos)
        << error.DosName();
  }
  EXPECT_EQ(Read(), original);
  EXPECT_FALSE(WorkFilesLeft());
}

TEST_F(PackTest, TextBeyondTheEndStopsTheRunAndLeavesTheBoard) {
  auto original = mail_test::WriteBoard(dir, "BOARD", Board(10, {2}));
  mail_test::Put32(original.first, 9 * 248 + 4, 5000);
  mail_test::WriteBytes(dir.Found("BOARD.IDX"), original.first);
  EXPECT_THROW(Pack(100), dos::RuntimeError);
  EXPECT_EQ(Read(), original);
}

TEST_F(PackTest, FinishesAHalfReplacedBoardBeforePacking) {
  const auto original = mail_test::WriteBoard(dir, "BOARD", Board(40, {1, 2, 3}));
  const auto packed = Expected(original, [] { auto k = Numbers(Range(0, 39)); k.erase(k.begin() + 1, k.begin() + 4); return k; }());
  // Stopped between the renames: new text in place, old index, new index as .ID$.
  mail_test::WriteBytes(dir.Found("BOARD.MTX"), packed.second);
  mail_test::WriteBytes(dir.File("BOARD.ID$"), packed.first);
  Pack(100);
  EXPECT_EQ(Read(), packed);
  EXPECT_FALSE(WorkFilesLeft());
  EXPECT_EQ(mail::State().DoneCount, 37);
}

TEST_F(PackTest, DiscardsAnUnfinishedPack) {
  const auto original = mail_test::WriteBoard(dir, "BOARD", Board(12));
  mail_test::WriteBytes(dir.File("BOARD.ID$"), Bytes(248, 0));
  mail_test::WriteBytes(dir.File("BOARD.MT$"), {});
  Pack(100);
  EXPECT_EQ(Read(), original);
  EXPECT_FALSE(WorkFilesLeft());
}

// Every single failing I/O operation of one pack leaves a board that reads
// back, once opened again, either as it was or as fully packed.
TEST_F(PackTest, EveryFailurePointLeavesTheBoardWholeOrPacked) {
  const auto messages = Board(30, {4, 5, 28}, {2});
  const auto original = mail_test::WriteBoard(dir, "BOARD", messages);
  const auto packed = Expected(original, [] {
    std::vector<int> k = {2};  // the newest 20 live messages reach back to 9
    for (int n = 9; n < 30; ++n) if (n != 28) k.push_back(n);
    return k;
  }());
  dos::testing::FailOperation(0, dos::DosError::None);
  Pack(20);
  const std::uint64_t operations = dos::testing::OperationCount();
  dos::testing::ResetFaults();
  ASSERT_EQ(Read(), packed);
  ASSERT_GT(operations, 10u);
  int stopped = 0;
  int finished = 0;  // stops between the two renames, finished on opening
  for (std::uint64_t k = 1; k <= operations; ++k) {
    mail_test::WriteBoard(dir, "BOARD", messages);
    std::filesystem::remove(dir.Found("BOARD.ID$"));
    std::filesystem::remove(dir.Found("BOARD.MT$"));
    dos::testing::FailOperation(k, dos::DosError::DiskWriteError);
    try {
      Pack(20);
    } catch (const dos::RuntimeError&) {
      ++stopped;
    }
    dos::testing::ResetFaults();
    // A failed pack leaves no work file, save the .ID$ of a stop between
    // the two renames, which the next open puts in place.
    const bool index_work_alone = mail_test::FileExists(dir.Found("BOARD.ID$")) &&
                                  !mail_test::FileExists(dir.Found("BOARD.MT$"));
    EXPECT_TRUE(!WorkFilesLeft() || index_work_alone) << "failing operation " << k;
    if (mail::FinishInterruptedPack(mail::BoardNames(dir.Dir(), "BOARD"))) ++finished;
    mail::OpenBoardBase(dir.Dir(), "BOARD");
    const auto after = Read();
    EXPECT_TRUE(after == original || after == packed) << "failing operation " << k << " of " << operations;
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(finished, 0);
}

}  // namespace
