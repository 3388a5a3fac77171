// The TELIX.CNF keys, numbers and the modem record built from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/telix_config.h"
#include "records/golden_image.h"

namespace {

using converter::TelixValues;
using Lines = std::vector<std::string>;

TEST(TelixKeys, CapturesTheValueOfEachKey) {
  const std::string long_init(100, 'a');
  struct Case {
    const char* what;
    Lines lines;
    std::string TelixValues::*field;
    std::string expected;
  };
  const Case cases[] = {
      {"lower-case key", {"port=2"}, &TelixValues::Port, "2"},
      {"leading blank", {" PORT=2"}, &TelixValues::Port, ""},
      {"key not in column 1", {"XPORT=2"}, &TelixValues::Port, ""},
      {"key without =", {"PORT 2"}, &TelixValues::Port, ""},
      {"last line wins", {"PORT=1", "BAUD=300", "PORT=3"}, &TelixValues::Port, "3"},
      {"empty value overrides", {"BAUD=2400", "BAUD="}, &TelixValues::Baud, ""},
      {"value upper-cased", {"xonxoff=on"}, &TelixValues::XonXoff, "ON"},
      {"trailing blank kept", {"CTSRTS=ON "}, &TelixValues::CtsRts, "ON "},
      {"quoted init", {"MINIT=\"at&f e1\""}, &TelixValues::Init, "AT&F E1"},
      {"unquoted init", {"MINIT=ATZ"}, &TelixValues::Init, "ATZ"},
      {"unclosed quote", {"MINIT=\"ATZ"}, &TelixValues::Init, "ATZ"},
      {"quote inside kept", {"MINIT=\"AT\"X\""}, &TelixValues::Init, "AT\"X"},
      {"empty quotes", {"MINIT=\"\""}, &TelixValues::Init, ""},
      {"long init cut to 80", {"MINIT=\"" + long_init + "\""}, &TelixValues::Init, std::string(80, 'A')},
      {"long port cut to 80", {"PORT=" + std::string(90, '7')}, &TelixValues::Port, std::string(80, '7')},
      {"autobaud", {"AutoBaud=Off"}, &TelixValues::AutoBaud, "OFF"},
      {"dsrdtr", {"DSRDTR=ON"}, &TelixValues::DsrDtr, "ON"},
      {"no lines", {}, &TelixValues::Baud, ""},
  };
  for (const auto& [what, lines, field, expected] : cases) {
    EXPECT_EQ(converter::ReadTelixLines(lines).*field, expected) << what;
  }
}

TEST(TelixKeys, OtherBytesThanLettersAreNotUpperCased) {
  EXPECT_EQ(converter::UpperCaseAscii("az\x84\xE1{}09"), "AZ\x84\xE1{}09");
}

// A number of any length: the speed is the number itself or 38400 outside
// 0..38400, the port byte the number's low 8 bits; no number gives 0 for both.
TEST(TelixNumber, WholeSignedDecimalsOfAnyLength) {
  const std::string digits300 = "1" + std::string(299, '0');
  const struct {
    std::string text;
    std::uint16_t speed;
    std::uint8_t port_byte;
  } cases[] = {
      {"", 0, 0},
      {"0", 0, 0},
      {"-0", 0, 0},
      {"2400", 2400, 0x60},
      {"  2400", 2400, 0x60},
      {"+12", 12, 12},
      {"-5", 38400, 0xFB},
      {"-256", 38400, 0},
      {"2400 ", 0, 0},
      {"24x", 0, 0},
      {"FAST", 0, 0},
      {"-", 0, 0},
      {" ", 0, 0},
      {"1 2", 0, 0},
      {"\t5", 0, 0},
      {"38400", 38400, 0x00},
      {"38401", 38400, 0x01},
      {"2147483647", 38400, 0xFF},
      {"2147483648", 38400, 0x00},
      {"4294967298", 38400, 2},
      {"-2147483649", 38400, 0xFF},
      {"18446744073709551615", 38400, 0xFF},     // 2^64 - 1
      {"18446744073709551616", 38400, 0x00},     // 2^64: wraps to 0, still beyond
      {"18446744073709551618", 38400, 0x02},     // 2^64 + 2
      {"-18446744073709551616", 38400, 0x00},
      {"99999999999999999999", 38400, 0xFF},    // ...999 mod 256 = 255
      {"00000000000000000000000002", 2, 2},
      {digits300, 38400, 0x00},                  // 10^299 is a multiple of 256
      {digits300 + "7", 38400, 0x07},
      {digits300 + "x", 0, 0},
  };
  for (const auto& [text, speed, port_byte] : cases) {
    EXPECT_EQ(converter::TelixSpeed(text), speed) << '"' << text << '"';
    EXPECT_EQ(converter::TelixPortByte(text), port_byte) << '"' << text << '"';
  }
}

TEST(TelixRecord, SpeedAndSpeedFlagFollowBaud) {
  const struct {
    Lines lines;
    std::uint16_t speed;
    std::uint8_t flag;
  } cases[] = {
      {{"BAUD=2400"}, 2400, 0},   {{"BAUD=9600"}, 9600, 1},     {{"BAUD=57600"}, 38400, 1},
      {{"BAUD=115200"}, 38400, 1}, {{}, 0, 0},                  {{"BAUD=FAST"}, 0, 0},
      {{"BAUD=7000"}, 7000, 0},   {{"BAUD=7001"}, 7001, 1},     {{"BAUD=38400"}, 38400, 1},
      {{"BAUD=38401"}, 38400, 1}, {{"BAUD=-1"}, 38400, 1},      {{"BAUD= 1200"}, 1200, 0},
      {{"BAUD=2147483648"}, 38400, 1}, {{"BAUD=" + std::string(300, '9')}, 38400, 1},
  };
  for (const auto& [lines, speed, flag] : cases) {
    const auto record = converter::BuildModemRecord(converter::ReadTelixLines(lines));
    const std::string what = lines.empty() ? "no BAUD" : lines[0];
    EXPECT_EQ(record.Speed, speed) << what;
    EXPECT_EQ(record.Speed32, speed) << what;
    EXPECT_EQ(record.SpeedFlag, flag) << what;
  }
}

TEST(TelixRecord, SwitchesAreOnOnlyForExactlyOn) {
  const struct {
    const char* line;
    const char* hang_up;
    std::uint8_t dsr_dtr, auto_baud, cts_rts, xon_xoff;
  } cases[] = {
      {"DSRDTR=ON", "DTR", 1, 0, 0, 0},     {"dsrdtr=on", "DTR", 1, 0, 0, 0},
      {"DSRDTR=OFF", "ATH0", 0, 0, 0, 0},   {"DSRDTR=ON ", "ATH0", 0, 0, 0, 0},
      {"DSRDTR=ONE", "ATH0", 0, 0, 0, 0},   {"AUTOBAUD=ON", "ATH0", 0, 1, 0, 0},
      {"AUTOBAUD=ON ", "ATH0", 0, 0, 0, 0}, {"CTSRTS=ON", "ATH0", 0, 0, 1, 0},
      {"XONXOFF=ON", "ATH0", 0, 0, 0, 1},   {"", "ATH0", 0, 0, 0, 0},
  };
  for (const auto& [line, hang_up, dsr_dtr, auto_baud, cts_rts, xon_xoff] : cases) {
    const auto record = converter::BuildModemRecord(converter::ReadTelixLines({line}));
    EXPECT_EQ(record.HangUpCommand, hang_up) << line;
    EXPECT_EQ(record.DsrDtr, dsr_dtr) << line;
    EXPECT_EQ(record.AutoBaud, auto_baud) << line;
    EXPECT_EQ(record.CtsRts, cts_rts) << line;
    EXPECT_EQ(record.XonXoff, xon_xoff) << line;
  }
}

TEST(TelixRecord, PortGivesNumberAndDeviceName) {
  const struct {
    Lines lines;
    std::uint8_t com_port;
    const char* port_name;
  } cases[] = {
      {{"PORT=2"}, 2, "COM2"},
      {{}, 0, "COM"},
      {{"PORT=258"}, 2, "COM258"},
      {{"PORT=X1"}, 0, "COMX1"},
      {{"PORT=12345678"}, 0x4E, "COM1234567"},
      {{"PORT=4294967298"}, 2, "COM4294967"},
  };
  for (const auto& [lines, com_port, port_name] : cases) {
    const auto record = converter::BuildModemRecord(converter::ReadTelixLines(lines));
    EXPECT_EQ(record.ComPort, com_port) << port_name;
    EXPECT_EQ(record.PortName, port_name);
  }
}

// The whole 568 bytes for one typical TELIX.CNF, written out field by field.
TEST(TelixRecord, ImageOfAFullConfigurationIsByteExact) {
  const Lines telix = {
      "; TELIX configuration",   "port=2",          "BAUD=19200",  "XONXOFF=OFF", "CTSRTS=ON",
      "DSRDTR=ON",               "MINIT=\"ATZ^M~AT&C1&D2\"", "AUTOBAUD=OFF", "SCRIPT=LOGIN.SLC",
  };
  golden::Image expected(568);
  expected.Word(0, 19200).Byte(2, 2).Text(3, "ATZ^M~AT&C1&D2").Text(84, "ATA").Text(125, "DTR");
  expected.Text(166, "ATM0H1").Word(207, 30).Byte(209, 1).Long(210, 19200).Byte(214, 0);
  const char* connect[] = {"CONNECT 300",  "CONNECT 1200",  "CONNECT 2400",  "CONNECT 4800",
                           "CONNECT 9600", "CONNECT 14400", "CONNECT 19200", "CONNECT 38400"};
  for (std::size_t k = 0; k < 8; ++k) expected.Text(215 + 21 * k, connect[k]);
  const char* results[] = {"ERROR", "BUSY", "NO CARRIER", "OK", "RING", "NO DIAL", "NO CARRIER", "VOICE"};
  for (std::size_t k = 0; k < 8; ++k) expected.Text(383 + 15 * k, results[k]);
  expected.Byte(503, 1).Byte(504, 1).Byte(505, 0).Byte(506, 0).Text(507, "COM2");

  const auto image = converter::BuildModemRecord(converter::ReadTelixLines(telix)).Encode();
  const std::vector<std::uint8_t> actual(image.begin(), image.end());
  EXPECT_EQ(golden::FirstDifference(actual, expected.Bytes()), -1);
}

}  // namespace
