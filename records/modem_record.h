// MODEM.DAT (or MODEMn.DAT for node n): the serial port and modem settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// The one record of a modem file. Every field is named; the 50 bytes at 518
// travel unchanged in Image.
struct ModemRecord {
  static constexpr std::size_t Size = 568;

  std::uint16_t Speed = 0;  // port speed in bit/s
  std::uint8_t ComPort = 0;  // 1 = COM1
  std::string InitCommand, AnswerCommand, HangUpCommand, OffHookCommand;
  std::uint16_t Word207 = 0;
  std::uint8_t SpeedFlag = 0;
  std::int32_t Speed32 = 0;  // the port speed again, as a 32-bit number
  std::uint8_t AutoBaud = 0;
  std::array<std::string, 8> ConnectTexts;  // for 300 .. 38400 bit/s
  std::array<std::string, 8> ResultTexts;
  std::uint8_t CtsRts = 0, DsrDtr = 0, XonXoff = 0, Byte506 = 0;
  std::string PortName;  // device name such as COM1

  // The record as read (or as built); Encode starts from it.
  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static ModemRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The record the initializer writes: COM1 at 19200 bit/s, Hayes commands.
ModemRecord DefaultModemRecord();

}  // namespace records
