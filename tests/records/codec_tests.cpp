#include "records/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace {

using records::ConstByteSpan;

TEST(CodecTests, ReadsLittleEndianWithoutSignExtension) {
  const std::array<std::uint8_t, 6> bytes = {0xFF, 0x00, 0x00, 0x4B, 0xFE, 0xFF};
  EXPECT_EQ(records::GetU8(bytes, 0), 0xFF);
  EXPECT_EQ(records::GetU16(bytes, 0), 0x00FF);
  EXPECT_EQ(records::GetU16(bytes, 2), 19200);
  EXPECT_EQ(records::GetI16(bytes, 4), -2);
  EXPECT_EQ(records::GetI32(bytes, 2), static_cast<std::int32_t>(0xFFFE4B00));
}

TEST(CodecTests, WritesLittleEndian) {
  std::array<std::uint8_t, 8> bytes{};
  records::PutU16(bytes, 0, 19200);
  records::PutI16(bytes, 2, -1);
  records::PutI32(bytes, 4, 0x01020304);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x00, 0x4B, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}));
}

TEST(CodecTests, StringFieldsCutAndKeepTheTail) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> before;
    std::string text;
    std::vector<std::uint8_t> after;
  };
  const Case cases[] = {
      {"fits", {0, 0, 0, 0}, "AB", {2, 'A', 'B', 0}},
      {"cut to width", {0, 0, 0, 0}, "ABCDE", {3, 'A', 'B', 'C'}},
      {"shorter keeps bytes behind the length", {3, 'X', 'Y', 'Z'}, "A", {1, 'A', 'Y', 'Z'}},
      {"empty", {3, 'X', 'Y', 'Z'}, "", {0, 'X', 'Y', 'Z'}},
  };
  for (const auto& [name, before, text, after] : cases) {
    std::vector<std::uint8_t> bytes = before;
    records::PutString(bytes, 0, 3, text);
    EXPECT_EQ(bytes, after) << name;
  }
}

TEST(CodecTests, ReadsStringsClampingTheLength) {
  const std::array<std::uint8_t, 5> bytes = {9, 'A', 'B', 'C', 'D'};
  EXPECT_EQ(records::GetString(bytes, 0, 3), "ABC");  // length byte above the width
  const std::array<std::uint8_t, 4> empty = {0, 'A', 'B', 'C'};
  EXPECT_EQ(records::GetString(empty, 0, 3), "");
}

TEST(CodecTests, RejectsFieldsOutsideTheImage) {
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_THROW(records::GetU16(bytes, 3), std::out_of_range);
  EXPECT_THROW(records::GetI32(bytes, 1), std::out_of_range);
  EXPECT_THROW(records::GetString(bytes, 1, 3), std::out_of_range);
  EXPECT_THROW(records::PutU8(bytes, 4, 0), std::out_of_range);
  EXPECT_THROW(records::PutString(bytes, 0, 4, "A"), std::out_of_range);
  EXPECT_THROW(records::GetU8(bytes, static_cast<std::size_t>(-1)), std::out_of_range);
  EXPECT_NO_THROW(records::PutI32(bytes, 0, 1));
}

TEST(CodecTests, RequireSizeNamesTheRecord) {
  std::array<std::uint8_t, 3> bytes{};
  EXPECT_NO_THROW(records::RequireSize(bytes, 3, "X"));
  try {
    records::RequireSize(bytes, 4, "BOARDS.DAT record");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("BOARDS.DAT record"), std::string::npos);
  }
}

}  // namespace
