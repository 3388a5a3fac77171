#include "converter/telix_config.h"

#include <array>
#include <limits>

namespace converter {
namespace {

struct TelixKey {
  std::string_view key;
  std::string TelixValues::*value;
};

// In the order the lines are tested against them.
constexpr std::array<TelixKey, 7> Keys{{
    {"PORT=", &TelixValues::Port},
    {"BAUD=", &TelixValues::Baud},
    {"XONXOFF=", &TelixValues::XonXoff},
    {"CTSRTS=", &TelixValues::CtsRts},
    {"DSRDTR=", &TelixValues::DsrDtr},
    {"MINIT=", &TelixValues::Init},
    {"AUTOBAUD=", &TelixValues::AutoBaud},
}};

constexpr std::string_view InitKey = "MINIT=";

// TELIX writes the init string in double quotes: the opening quote follows
// the key, the closing one ends the string. Both are dropped; an unquoted
// string is taken as it stands after the key.
std::string_view UnquoteInit(std::string_view value) {
  if (value.empty() || value.front() != '"') return value;
  value.remove_prefix(1);
  const auto closing = value.rfind('"');
  if (closing != std::string_view::npos) value = value.substr(0, closing);
  return value;
}

std::string CutValue(std::string_view value) {
  return std::string(value.substr(0, MaxValueLength));
}

bool IsOn(const std::string& value) { return value == "ON"; }

std::uint8_t Flag(bool on) { return on ? 1 : 0; }

}  // namespace

std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

void TakeTelixLine(std::string_view line, TelixValues& values) {
  const std::string upper = UpperCaseAscii(line);
  const std::string_view text(upper);
  for (const auto& [key, member] : Keys) {
    if (!text.starts_with(key)) continue;
    std::string_view value = text.substr(key.size());
    if (key == InitKey) value = UnquoteInit(value);
    values.*member = CutValue(value);
  }
}

TelixValues ReadTelixLines(const std::vector<std::string>& lines) {
  TelixValues values;
  for (const auto& line : lines) TakeTelixLine(line, values);
  return values;
}

std::optional<TelixNumber> ReadTelixNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  TelixNumber number;
  bool minus = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    minus = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t WrapLimit = std::numeric_limits<std::uint64_t>::max() / 10;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Unsigned arithmetic wraps modulo 2^64, which keeps every low bit right.
    if (number.LowBits > WrapLimit || number.LowBits * 10 > std::numeric_limits<std::uint64_t>::max() - digit) {
      number.Wrapped = true;
    }
    number.LowBits = number.LowBits * 10 + digit;
  }
  number.Negative = minus && (number.LowBits != 0 || number.Wrapped);
  return number;
}

std::uint8_t TelixPortByte(std::string_view port) {
  const std::optional<TelixNumber> number = ReadTelixNumber(port);
  if (!number) return 0;
  const std::uint64_t bits = number->Negative ? ~number->LowBits + 1 : number->LowBits;
  return static_cast<std::uint8_t>(bits & 0xFF);
}

std::uint16_t TelixSpeed(std::string_view baud) {
  constexpr std::uint64_t MaxSpeed = 38400;
  const std::optional<TelixNumber> number = ReadTelixNumber(baud);
  if (!number) return 0;
  if (number->Negative || number->Wrapped || number->LowBits > MaxSpeed) return MaxSpeed;
  return static_cast<std::uint16_t>(number->LowBits);
}

records::ModemRecord BuildModemRecord(const TelixValues& values) {
  constexpr std::uint16_t FastSpeed = 7000;
  records::ModemRecord record;
  const std::uint16_t speed = TelixSpeed(values.Baud);
  record.Speed = speed;
  record.ComPort = TelixPortByte(values.Port);
  record.InitCommand = values.Init;
  record.AnswerCommand = "ATA";
  record.HangUpCommand = IsOn(values.DsrDtr) ? "DTR" : "ATH0";
  record.OffHookCommand = "ATM0H1";
  record.Word207 = 30;
  record.SpeedFlag = Flag(speed > FastSpeed);
  record.Speed32 = speed;
  record.AutoBaud = Flag(IsOn(values.AutoBaud));
  record.ConnectTexts = {"CONNECT 300",  "CONNECT 1200",  "CONNECT 2400",  "CONNECT 4800",
                         "CONNECT 9600", "CONNECT 14400", "CONNECT 19200", "CONNECT 38400"};
  record.ResultTexts = {"ERROR", "BUSY", "NO CARRIER", "OK", "RING", "NO DIAL", "NO CARRIER", "VOICE"};
  record.CtsRts = Flag(IsOn(values.CtsRts));
  record.DsrDtr = Flag(IsOn(values.DsrDtr));
  record.XonXoff = Flag(IsOn(values.XonXoff));
  record.Byte506 = 0;
  record.PortName = ("COM" + values.Port).substr(0, 10);
  return record;
}

}  // namespace converter
