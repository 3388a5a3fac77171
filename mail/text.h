// Text, number and date routines shared by every part of the mail processor.
// Texts are CP437 byte strings of at most 255 characters; every routine takes
// its input by value and returns a new text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

constexpr std::size_t MaxText = 255;

// The whole text as a number (decimal, or '$' and hexadecimal; leading
// blanks and one sign allowed); 0 when it is not wholly a number.
std::int32_t TextToLong(std::string_view text);
// The low 16 bits of TextToLong, as a signed number ('70000' gives 4464).
std::int16_t TextToInt(std::string_view text);
// The number the text begins with ('3x' gives 3, 'x3' gives 0).
std::int32_t LeadingNumber(std::string_view text);

std::string IntToText(std::int64_t n);
std::string UpperCase(std::string_view text);  // a..z only
std::string PadLeft(std::string_view text, char pad, std::size_t width);
std::string PadRight(std::string_view text, char pad, std::size_t width);

// Removes the BBS's control and caret colour codes.
std::string StripColorCodes(std::string_view text);
// Appends `text` to `out` without its control and caret colour codes (as
// StripColorCodes, without a string of its own).
void AppendWithoutColorCodes(std::string& out, std::string_view text);
// Removes control, caret and bar colour codes.
std::string StripAllColorCodes(std::string_view text);

struct DateTimeParts {
  std::uint16_t year = 0;  // full year
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
};

using PackedStamp = std::array<std::uint8_t, 6>;

DateTimeParts GetDateTime();
std::array<std::uint8_t, 3> PackDate(const DateTimeParts& parts);
std::array<std::uint8_t, 3> PackTime(const DateTimeParts& parts);
PackedStamp PackStamp(const DateTimeParts& parts);
PackedStamp StampNow();
// The inverse of PackStamp (hundredths included).
DateTimeParts UnpackStamp(const PackedStamp& stamp);

}  // namespace mail
