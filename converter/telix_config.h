// TELIX.CNF as the converter reads it: the seven recognised keys, their
// captured values and the modem record built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/modem_record.h"

namespace converter {

// The values captured from TELIX.CNF, upper-cased and cut to 80 characters;
// empty when the key does not occur.
struct TelixValues {
  std::string Port, Baud, XonXoff, CtsRts, DsrDtr, Init, AutoBaud;
};

// Longest captured value; longer ones are cut.
constexpr std::size_t MaxValueLength = 80;

// Upper-cases a..z only; every other byte stays as it is.
std::string UpperCaseAscii(std::string_view text);

// Takes one line of TELIX.CNF into `values`: the line is upper-cased, and
// when it begins with a key in column 1 that key's value is replaced.
void TakeTelixLine(std::string_view line, TelixValues& values);

// Takes every line in order; the last line of a key wins.
TelixValues ReadTelixLines(const std::vector<std::string>& lines);

// A captured text read as a whole decimal number of any length, optionally
// signed, leading blanks skipped.
struct TelixNumber {
  bool Negative = false;      // a minus sign before a magnitude above 0
  std::uint64_t LowBits = 0;  // the magnitude modulo 2^64
  bool Wrapped = false;       // the magnitude is 2^64 or more
};

// The number of a text; nullopt when the text is empty or not wholly a
// number (a trailing blank spoils it too).
std::optional<TelixNumber> ReadTelixNumber(std::string_view text);

// The low 8 bits of the number of PORT, as a two's complement byte; 0 when
// the text is no number.
std::uint8_t TelixPortByte(std::string_view port);

// The port speed: the number of BAUD, 38400 for any number outside
// 0..38400 however long, 0 when the text is no number.
std::uint16_t TelixSpeed(std::string_view baud);

// The modem record for the captured values, with the fixed modem commands
// and result texts; every byte not set is 0.
records::ModemRecord BuildModemRecord(const TelixValues& values);

}  // namespace converter
