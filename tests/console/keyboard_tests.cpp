// Keys: terminal escape sequences as PC extended keys, line ends of plain
// input, and the console's key and line calls over scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/testing.h"

namespace {

using Keys = std::vector<std::uint8_t>;

TEST(EscapeParseTest, SequencesBecomeExtendedKeys) {
  struct Case {
    const char* input;
    Keys keys;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\x1b[A", {0, 72}, 3},    {"\x1b[B", {0, 80}, 3},    {"\x1b[C", {0, 77}, 3},    {"\x1b[D", {0, 75}, 3},
      {"\x1bOA", {0, 72}, 3},    {"\x1b[H", {0, 71}, 3},    {"\x1b[F", {0, 79}, 3},    {"\x1b[1~", {0, 71}, 4},
      {"\x1b[4~", {0, 79}, 4},   {"\x1b[2~", {0, 82}, 4},   {"\x1b[3~", {0, 83}, 4},   {"\x1b[5~", {0, 73}, 4},
      {"\x1b[6~", {0, 81}, 4},   {"\x1bOP", {0, 59}, 3},    {"\x1bOS", {0, 62}, 3},    {"\x1b[15~", {0, 63}, 5},
      {"\x1b[17~", {0, 64}, 5},  {"\x1b[21~", {0, 68}, 5},  {"\x1b[23~", {0, 133}, 5}, {"\x1b[24~", {0, 134}, 5},
      {"\x1b[[A", {0, 59}, 4},   {"\x1b[[E", {0, 63}, 4},   {"\x1b[1;5A", {0, 72}, 6}, {"\x1b[3;2~", {0, 83}, 6},
      {"\x1b[99~", {}, 5} /* unknown: dropped */,            {"\x1bx", {27}, 1} /* Esc, then x */,
  };
  for (const auto& c : cases) {
    const console::EscapeParse parse = console::ParseEscape(c.input);
    EXPECT_EQ(parse.status, console::EscapeParse::Status::Complete) << c.input + 1;
    EXPECT_EQ(parse.keys, c.keys) << c.input + 1;
    EXPECT_EQ(parse.consumed, c.consumed) << c.input + 1;
  }
  for (const char* partial : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[["}) {
    EXPECT_EQ(console::ParseEscape(partial).status, console::EscapeParse::Status::Incomplete) << partial + 1;
  }
}

TEST(KeysTest, PlainInputLineEndsAreOneEnter) {
  console::testing::UseModelOnly("a\r\nb\nc\rd\n\n");
  std::string got;
  for (int i = 0; i < 9; ++i) got += std::to_string(console::ReadKey()) + " ";
  EXPECT_EQ(got, "97 13 98 13 99 13 100 13 13 ");
  EXPECT_FALSE(console::KeyPressed());
  EXPECT_THROW(console::ReadKey(), console::InputEnded);
}

TEST(KeysTest, KeyPressedDoesNotTakeTheKey) {
  console::testing::UseModelOnly(std::string("\0H", 2));
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 0);
  EXPECT_EQ(console::ReadKey(), 72);
  EXPECT_FALSE(console::KeyPressed());
}

TEST(ReadLineTest, EchoedAndEditedUntilEnter) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string echo;  // row 1 afterwards, trailing blanks trimmed
  };
  const Case cases[] = {
      {"plain", "name\r", "name", "name"},
      {"backspace edits", "nam\bxe\r", "naxe", "naxe"},
      {"backspace never before the start", "\b\bab\b\b\bc\r", "c", "c"},
      {"extended keys ignored", std::string("a\0Kb\r", 5), "ab", "ab"},
      {"empty line", "\r", "", ""},
      {"line feed ends", "abc\nrest", "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console::testing::UseModelOnly(c.keys);
    console::Write(">");
    EXPECT_EQ(console::ReadLine(), c.line);
    std::string row = console::testing::RowText(1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, ">" + c.echo);
    EXPECT_EQ(console::Out().WhereY(), 1) << "no line end after the line";
  }
}

TEST(ReadLineTest, AtMost255CharactersAndEndedInputThrows) {
  console::testing::UseModelOnly(std::string(300, 'x') + "\r");
  EXPECT_EQ(console::ReadLine(), std::string(255, 'x'));
  console::testing::UseModelOnly("unfinished");
  EXPECT_THROW(console::ReadLine(), console::InputEnded);
}

TEST(ConsoleTest, DelaysAreRecordedAndDesqviewIsAbsentUnlessInjected) {
  console::testing::UseModelOnly();
  console::Delay(75);
  console::Delay(500);
  EXPECT_EQ(console::testing::Delays(), (std::vector<int>{75, 500}));
  EXPECT_FALSE(console::DetectDesqview().has_value());
  console::SetDesqviewForTesting(console::DesqviewVersion{2, 26});
  ASSERT_TRUE(console::DetectDesqview().has_value());
  EXPECT_EQ(console::DetectDesqview()->major, 2);
  EXPECT_EQ(console::DetectDesqview()->minor, 26);
  console::SetDesqviewForTesting(std::nullopt);
}

TEST(ConsoleTest, TeletypePathGivesTheSameScreen) {
  std::string rows[2];
  for (bool direct : {true, false}) {
    console::testing::UseModelOnly();
    console::SetDirectVideo(direct);
    console::SetForeground(9);
    console::WriteLine("\xDA\xC4\xBF");
    console::Write("x");
    rows[direct ? 0 : 1] = console::testing::RowText(1) + console::testing::RowText(2);
    EXPECT_EQ(console::Out().At(2, 1).attribute, 0x09);
  }
  EXPECT_EQ(rows[0], rows[1]);
}

}  // namespace

namespace {

TEST(TypedUtf8Test, CharactersBecomeCp437Bytes) {
  struct Case {
    const char* bytes;
    std::optional<char32_t> code;
  };
  const Case cases[] = {
      {"\xC3\xA9", 0xE9},          {"\xE2\x94\x80", 0x2500}, {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xC3", std::nullopt},      {"\xC3\x28", std::nullopt}, {"\xE0\x80\xAF", std::nullopt} /* overlong */,
      {"\xED\xA0\x80", std::nullopt} /* surrogate */,          {"\x80", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(console::DecodeUtf8(c.bytes), c.code) << c.bytes;
  EXPECT_EQ(console::UnicodeToCp437(0xE9), 0x82);
  EXPECT_EQ(console::UnicodeToCp437(0xFC), 0x81);
  EXPECT_EQ(console::UnicodeToCp437(0x2500), 0xC4);
  EXPECT_EQ(console::UnicodeToCp437('A'), 'A');
  EXPECT_EQ(console::UnicodeToCp437(0x1F600), std::nullopt);
}

}  // namespace
