#include "mail/toss_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr std::uint8_t Tear = 9;
constexpr std::uint8_t Origin = 5;
const std::string TearCode = "\x03\x09";
const std::string OriginCode = "\x03\x05";

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

struct Case {
  const char* what;
  std::string text;
  Lines lines;
  std::string note = {};
  std::uint8_t wrap = 79;
  bool soft = false;
};

mail::TossText Convert(const Case& c) {
  mail::TossTextSettings settings;
  settings.WrapWidth = c.wrap;
  settings.SoftWrap141 = c.soft;
  settings.TearColor = Tear;
  settings.OriginColor = Origin;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
  return mail::ConvertTossText(std::span(bytes, c.text.size()), settings);
}

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const mail::TossText result = Convert(c);
    EXPECT_EQ(result.Lines, c.lines) << c.what;
    EXPECT_EQ(result.UserNote, c.note) << c.what;
  }
}

TEST(TossText, LineEnds) {
  using namespace std::string_literals;
  ExpectCases({
      {"carriage returns end lines", "Hello\rWorld\r", {"Hello", "World"}},
      {"line feeds are ignored", "A\r\nB\n\r\n", {"A", "B"}},
      {"an empty line is stored", "A\r\rB\r", {"A", "", "B"}},
      {"a lone carriage return", "\r", {""}},
      {"no text at all", "", {}},
      {"a last line without carriage return is kept", "A\rB", {"A", "B"}},
      {"a NUL in the middle ends the text", "A\rB\0C\rD\r"s, {"A", "B"}},
      {"Ctrl-Z ends the text", "A\rB\x1a" "C\r", {"A", "B"}},
      {"141 without -L is text; its line feed is ignored", "A\x8d\nB\r", {"A\x8d" "B"}},
      {"141 with -L ends the line and drops the next byte", "A\x8d\nB\x8dXC\r", {"A", "B", "C"},
       {}, 79, true},
      {"141 as the last byte with -L", "A\x8d", {"A"}, {}, 79, true},
  });
}

TEST(TossText, KludgeAndSeenByLines) {
  ExpectCases({
      {"kludge lines are dropped", "\x01MSGID: 1:2/3 abc\rText\r\x01PATH: 1/2\r", {"Text"}},
      {"USERNOTE sets the note, blank kept", "\x01USERNOTE: Hello\rX\r", {"X"}, " Hello"},
      {"usernote in lower case", "\x01usernote:hi\r", {}, "hi"},
      {"the note is cut to 25", "\x01USERNOTE:" + Repeat('n', 30) + "\r", {}, Repeat('n', 25)},
      {"a keyword without colon sets nothing", "\x01USERNOTE\rX\r", {"X"}},
      {"another keyword sets nothing", "\x01" "FOO:USERNOTE:x\r", {}},
      {"a kludge at the end without carriage return", "A\r\x01USERNOTE:x", {"A"}, "x"},
      {"Ctrl-A inside a line is text", "A\x01" "B\r", {"A\x01" "B"}},
      {"two SEEN-BY lines, the second in lower case",
       "Text\rSEEN-BY: 1/2 3\rseen-by: 4/5\rEnd\r", {"Text", "End"}},
      {"any line beginning with SEEN-BY", "SEEN-BYE\rA\r", {"A"}},
      {"SEEN-B at the end is text", "SEEN-B", {"SEEN-B"}},
  });
}

TEST(TossText, TearAndOriginLines) {
  ExpectCases({
      {"tear lines get the tear colour", "---\r--- Tosser 1.0\r",
       {TearCode + "---", TearCode + "--- Tosser 1.0"}},
      {"four hyphens or a letter after three are no tear line", "----\r---x\r", {"----", "---x"}},
      {"origin lines in any case get the origin colour",
       " * Origin: A BBS (1:2/3)\r * ORIGIN:x\r * origin:\r",
       {OriginCode + " * Origin: A BBS (1:2/3)", OriginCode + " * ORIGIN:x", OriginCode + " * origin:"}},
      {"almost origin lines", "* Origin: x\r  * Origin: x\r", {"* Origin: x", "  * Origin: x"}},
      {"a tear line ended by NUL", std::string("--- end\0", 8), {TearCode + "--- end"}},
  });
}

TEST(TossText, Wrapping) {
  ExpectCases({
      {"a line of exactly the width is whole", Repeat('x', 79) + "\r", {Repeat('x', 79)}},
      {"wrap at the last blank", Repeat('a', 70) + " " + Repeat('b', 20) + "\r",
       {Repeat('a', 70), Repeat('b', 20)}},
      {"a 100-character word at 79", Repeat('w', 100) + "\r",
       {Repeat('w', 20), Repeat('w', 20), Repeat('w', 60)}},
      {"width 20 with the blank at position 20", Repeat('a', 19) + " X\r", {Repeat('a', 19), "X"},
       {}, 20},
      {"a blank before position 20 does not count", "ab " + Repeat('c', 20) + "\r",
       {"ab " + Repeat('c', 17), "ccc"}, {}, 20},
      {"what is left of a wrap is no SEEN-BY line", Repeat('a', 19) + " SEEN-BY more\r",
       {Repeat('a', 19), "SEEN-BY more"}, {}, 20},
      {"a wrap that empties the line starts a new one", Repeat('a', 20) + " SEEN-BY x\rB\r",
       {Repeat('a', 20), "B"}, {}, 20},
      {"wrapped lines get no colour code", "--- " + Repeat('v', 17) + " tail\r",
       {"--- " + Repeat('v', 16), "v tail"}, {}, 20},
      {"width 200", Repeat('y', 201) + "\r", {Repeat('y', 20), Repeat('y', 181)}, {}, 200},
  });
}

TEST(TossText, ColorTearOriginLeavesOtherLines) {
  const struct {
    std::string line, colored;
  } cases[] = {
      {"---", TearCode + "---"},
      {"--- ", TearCode + "--- "},
      {"-- -", "-- -"},
      {" * Origin:", OriginCode + " * Origin:"},
      {" * Origin", " * Origin"},
      {"", ""},
  };
  for (const auto& [line, colored] : cases) {
    EXPECT_EQ(mail::ColorTearOrigin(line, Tear, Origin), colored) << line;
  }
  // Colours 0..9 are the BBS's control codes; others would survive SCAN's
  // colour-code removal, so such lines stay as they are.
  EXPECT_EQ(mail::ColorTearOrigin("---", 0, 0), std::string("\x03\x00---", 5));
  EXPECT_EQ(mail::ColorTearOrigin("---", 10, 5), "---");
  EXPECT_EQ(mail::ColorTearOrigin(" * Origin: x", 9, 14), " * Origin: x");
}

}  // namespace
