#include "mail/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NumberCase {
  std::string text;
  std::int32_t to_long;
  std::int32_t leading;
};

TEST(NumberScanner, ReadsWholeAndLeadingNumbers) {
  const std::vector<NumberCase> cases = {
      {"12", 12, 12},
      {"12 ", 0, 12},
      {"12abc", 0, 12},
      {"3x", 0, 3},
      {" 12ab", 0, 12},
      {"x3", 0, 0},
      {"", 0, 0},
      {"   7", 7, 7},
      {"-5", -5, -5},
      {"+5", 5, 5},
      {"-", 0, 0},
      {"+-5", 0, 0},
      {"$1F", 31, 31},
      {"$1f", 31, 31},
      {"-$10", -16, -16},
      {"$", 0, 0},
      {"$1G", 0, 1},
      {"$FFFFFFFF", -1, -1},
      {"$80000000", static_cast<std::int32_t>(0x80000000u), static_cast<std::int32_t>(0x80000000u)},
      {"$100000000", 0, 0x10000000},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483647 - 1, -2147483647 - 1},
      {"2147483648", 0, 214748364},
      {"0", 0, 0},
      {"300", 300, 300},
  };
  for (const auto& [text, to_long, leading] : cases) {
    EXPECT_EQ(mail::TextToLong(text), to_long) << "'" << text << "'";
    EXPECT_EQ(mail::LeadingNumber(text), leading) << "'" << text << "'";
  }
}

TEST(NumberScanner, TextToIntKeepsLow16Bits) {
  EXPECT_EQ(mail::TextToInt("70000"), 4464);
  EXPECT_EQ(mail::TextToInt("40000"), -25536);
  EXPECT_EQ(mail::TextToInt("12"), 12);
  EXPECT_EQ(mail::TextToInt("12.MSG"), 0);
}

TEST(TextRoutines, IntToTextUpperCaseAndPadding) {
  EXPECT_EQ(mail::IntToText(0), "0");
  EXPECT_EQ(mail::IntToText(-42), "-42");
  EXPECT_EQ(mail::IntToText(1234567), "1234567");
  EXPECT_EQ(mail::UpperCase("aZz\x84{`"), "AZZ\x84{`");
  EXPECT_EQ(mail::PadLeft("7", '0', 2), "07");
  EXPECT_EQ(mail::PadLeft("123", '0', 2), "123");
  EXPECT_EQ(mail::PadRight("Hi", ' ', 5), "Hi   ");
  EXPECT_EQ(mail::PadRight(std::string(50, 'x'), ' ', 42), std::string(50, 'x'));
  EXPECT_EQ(mail::PadRight("", '\0', 3), std::string(3, '\0'));
  EXPECT_EQ(mail::PadRight("a", ' ', 300).size(), 255u);
}

struct StripCase {
  std::string text;
  std::string all;     // StripAllColorCodes
  std::string no_bar;  // StripColorCodes
};

TEST(StripRoutines, RemoveColourCodes) {
  const std::vector<StripCase> cases = {
      {"|01A|09b|03c", "Abc", "|01A|09b|03c"},
      {"|01|15Board", "Board", "|01|15Board"},
      {"^1^2Hi", "Hi", "Hi"},
      {"100|5", "100|5", "100|5"},
      {"abc^", "abc^", "abc^"},
      {"|01Hi", "Hi", "|01Hi"},
      {"\x03" "5x", "\x03" "5x", "\x03" "5x"},
      {std::string("\x03\x05x"), "x", "x"},
      {std::string("a\x03\x00" "b", 4), "ab", "ab"},
      {"\x03", "\x03", "\x03"},
      {"|1", "|1", "|1"},
      {"^^1x", "^x", "^x"},
      {"|0^12", "|02", "|02"},
      {"^a", "^a", "^a"},
      // The three kinds in turn, each found again after the others.
      {"a^1b\x03\x02" "c^2d|01e^x|9|12", "abcde^x|9", "abcd|01e^x|9|12"},
  };
  for (const auto& [text, all, no_bar] : cases) {
    EXPECT_EQ(mail::StripAllColorCodes(text), all) << "'" << text << "'";
    EXPECT_EQ(mail::StripColorCodes(text), no_bar) << "'" << text << "'";
  }
}

using Bytes3 = std::array<std::uint8_t, 3>;

TEST(DatePacking, MatchesTheStoredBytes) {
  const mail::DateTimeParts jan_1995{1995, 1, 18, 13, 45, 30, 50};
  EXPECT_EQ(mail::PackStamp(jan_1995), (mail::PackedStamp{0x01, 0x86, 0x32, 0x6D, 0xAF, 0x32}));
  const mail::DateTimeParts last_moment{1999, 12, 31, 23, 59, 59, 99};
  EXPECT_EQ(mail::PackDate(last_moment), (Bytes3{0x01, 0x8F, 0x9F}));
  EXPECT_EQ(mail::PackTime(last_moment), (Bytes3{0xBF, 0x7D, 0xE3}));
  const mail::DateTimeParts midnight{1800, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(mail::PackStamp(midnight), (mail::PackedStamp{0x00, 0x00, 0x21, 0x00, 0x00, 0x00}));
}

TEST(DatePacking, UnpackReadsTheFieldsBack) {
  const auto parts = mail::UnpackStamp({0x01, 0x86, 0x32, 0x6D, 0xAF, 0x32});
  EXPECT_EQ(parts.year, 1995);
  EXPECT_EQ(parts.month, 1);
  EXPECT_EQ(parts.day, 18);
  EXPECT_EQ(parts.hour, 13);
  EXPECT_EQ(parts.minute, 45);
  EXPECT_EQ(parts.second, 30);
  EXPECT_EQ(parts.hundredths, 50);
}

}  // namespace
