#include "records/modem_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"

namespace records {

namespace {

constexpr std::size_t SpeedOffset = 0;
constexpr std::size_t ComPortOffset = 2;
constexpr std::size_t InitCommandOffset = 3;
constexpr std::size_t InitCommandWidth = 80;
constexpr std::size_t AnswerCommandOffset = 84;
constexpr std::size_t HangUpCommandOffset = 125;
constexpr std::size_t OffHookCommandOffset = 166;
constexpr std::size_t CommandWidth = 40;
constexpr std::size_t Word207Offset = 207;
constexpr std::size_t SpeedFlagOffset = 209;
constexpr std::size_t Speed32Offset = 210;
constexpr std::size_t AutoBaudOffset = 214;
constexpr std::size_t ConnectTextsOffset = 215;
constexpr std::size_t ConnectTextWidth = 20;
constexpr std::size_t ResultTextsOffset = 383;
constexpr std::size_t ResultTextWidth = 14;
constexpr std::size_t CtsRtsOffset = 503;
constexpr std::size_t DsrDtrOffset = 504;
constexpr std::size_t XonXoffOffset = 505;
constexpr std::size_t Byte506Offset = 506;
constexpr std::size_t PortNameOffset = 507;
constexpr std::size_t PortNameWidth = 10;

static_assert(ConnectTextsOffset + 8 * (ConnectTextWidth + 1) == ResultTextsOffset);
static_assert(ResultTextsOffset + 8 * (ResultTextWidth + 1) == CtsRtsOffset);
static_assert(PortNameOffset + PortNameWidth + 1 + 50 == ModemRecord::Size);

constexpr std::size_t ConnectTextOffset(std::size_t k) { return ConnectTextsOffset + (ConnectTextWidth + 1) * k; }
constexpr std::size_t ResultTextOffset(std::size_t k) { return ResultTextsOffset + (ResultTextWidth + 1) * k; }

// The initializer's defaults; every byte not named here stays 0.
constexpr FieldDefault ModemDefaults[] = {
    DefaultWord(0, 19200),   // Speed
    DefaultByte(2, 1),       // ComPort
    DefaultText(3, 80, "ATZ"),
    DefaultText(84, 40, "ATA"),
    DefaultText(125, 40, "~~~+++~~~ATH0"),
    DefaultText(166, 40, "ATH1M0"),
    DefaultWord(207, 30),
    DefaultByte(209, 1),     // SpeedFlag
    DefaultLong(210, 19200),  // Speed32
    DefaultText(215, 20, "CONNECT"),       DefaultText(236, 20, "CONNECT 1200"),
    DefaultText(257, 20, "CONNECT 2400"),  DefaultText(278, 20, "CONNECT 4800"),
    DefaultText(299, 20, "CONNECT 9600"),  DefaultText(320, 20, "CONNECT 14400"),
    DefaultText(341, 20, "CONNECT 19200"), DefaultText(362, 20, "CONNECT 38400"),
    DefaultText(383, 14, "ERROR"),         DefaultText(398, 14, "BUSY"),
    DefaultText(413, 14, "NO CARRIER"),    DefaultText(428, 14, "OK"),
    DefaultText(443, 14, "RING"),          DefaultText(458, 14, "NO DIALTONE"),
    DefaultText(473, 14, "NO ANSWER"),     DefaultText(488, 14, "VOICE"),
    DefaultByte(503, 1),     // CtsRts
    DefaultByte(504, 1),     // DsrDtr
};

}  // namespace

ModemRecord ModemRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "modem record");
  ModemRecord modem;
  std::copy(bytes.begin(), bytes.end(), modem.Image.begin());
  modem.Speed = GetU16(bytes, SpeedOffset);
  modem.ComPort = GetU8(bytes, ComPortOffset);
  modem.InitCommand = GetString(bytes, InitCommandOffset, InitCommandWidth);
  modem.AnswerCommand = GetString(bytes, AnswerCommandOffset, CommandWidth);
  modem.HangUpCommand = GetString(bytes, HangUpCommandOffset, CommandWidth);
  modem.OffHookCommand = GetString(bytes, OffHookCommandOffset, CommandWidth);
  modem.Word207 = GetU16(bytes, Word207Offset);
  modem.SpeedFlag = GetU8(bytes, SpeedFlagOffset);
  modem.Speed32 = GetI32(bytes, Speed32Offset);
  modem.AutoBaud = GetU8(bytes, AutoBaudOffset);
  for (std::size_t k = 0; k < 8; ++k) {
    modem.ConnectTexts[k] = GetString(bytes, ConnectTextOffset(k), ConnectTextWidth);
    modem.ResultTexts[k] = GetString(bytes, ResultTextOffset(k), ResultTextWidth);
  }
  modem.CtsRts = GetU8(bytes, CtsRtsOffset);
  modem.DsrDtr = GetU8(bytes, DsrDtrOffset);
  modem.XonXoff = GetU8(bytes, XonXoffOffset);
  modem.Byte506 = GetU8(bytes, Byte506Offset);
  modem.PortName = GetString(bytes, PortNameOffset, PortNameWidth);
  return modem;
}

std::array<std::uint8_t, ModemRecord::Size> ModemRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  PutU16(bytes, SpeedOffset, Speed);
  PutU8(bytes, ComPortOffset, ComPort);
  UpdateString(bytes, InitCommandOffset, InitCommandWidth, InitCommand);
  UpdateString(bytes, AnswerCommandOffset, CommandWidth, AnswerCommand);
  UpdateString(bytes, HangUpCommandOffset, CommandWidth, HangUpCommand);
  UpdateString(bytes, OffHookCommandOffset, CommandWidth, OffHookCommand);
  PutU16(bytes, Word207Offset, Word207);
  PutU8(bytes, SpeedFlagOffset, SpeedFlag);
  PutI32(bytes, Speed32Offset, Speed32);
  PutU8(bytes, AutoBaudOffset, AutoBaud);
  for (std::size_t k = 0; k < 8; ++k) {
    UpdateString(bytes, ConnectTextOffset(k), ConnectTextWidth, ConnectTexts[k]);
    UpdateString(bytes, ResultTextOffset(k), ResultTextWidth, ResultTexts[k]);
  }
  PutU8(bytes, CtsRtsOffset, CtsRts);
  PutU8(bytes, DsrDtrOffset, DsrDtr);
  PutU8(bytes, XonXoffOffset, XonXoff);
  PutU8(bytes, Byte506Offset, Byte506);
  UpdateString(bytes, PortNameOffset, PortNameWidth, PortName);
  return bytes;
}

ModemRecord DefaultModemRecord() {
  std::array<std::uint8_t, ModemRecord::Size> image{};
  ApplyDefaults(image, ModemDefaults);
  return ModemRecord::Decode(image);
}

}  // namespace records
