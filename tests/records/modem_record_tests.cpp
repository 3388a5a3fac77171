#include "records/modem_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/golden_files.h"

namespace {

using records::ModemRecord;

static_assert(ModemRecord::Size == 568);

std::vector<std::uint8_t> Bytes(const ModemRecord& modem) {
  const auto encoded = modem.Encode();
  return {encoded.begin(), encoded.end()};
}

TEST(ModemRecordTests, DefaultRecordMatchesTheLayoutTable) {
  const auto bytes = Bytes(records::DefaultModemRecord());
  ASSERT_EQ(bytes.size(), 568u);
  EXPECT_EQ(golden::FirstDifference(bytes, golden::ModemFile()), -1);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<std::uint8_t>{0x00, 0x4B, 1}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 210, bytes.begin() + 214),
            (std::vector<std::uint8_t>{0x00, 0x4B, 0x00, 0x00}));
}

TEST(ModemRecordTests, DecodeReadsEachNamedFieldAtItsOffset) {
  golden::Image image(568);
  image.Word(0, 0xC200).Byte(2, 2).Text(3, "ATZ0").Text(84, "A").Text(125, "DTR").Text(166, "H1");
  image.Word(207, 0x1E1F).Byte(209, 1).Long(210, 57600).Byte(214, 1);
  image.Text(215 + 21 * 7, "CONNECT 57600").Text(383 + 15 * 7, "CARRIER 57600");
  image.Byte(503, 0).Byte(504, 1).Byte(505, 1).Byte(506, 9).Text(507, "COM2").Byte(540, 0x5A);
  const ModemRecord modem = ModemRecord::Decode(image.Bytes());
  EXPECT_EQ(modem.Speed, 0xC200);
  EXPECT_EQ(modem.ComPort, 2);
  EXPECT_EQ(modem.InitCommand, "ATZ0");
  EXPECT_EQ(modem.AnswerCommand, "A");
  EXPECT_EQ(modem.HangUpCommand, "DTR");
  EXPECT_EQ(modem.OffHookCommand, "H1");
  EXPECT_EQ(modem.Word207, 0x1E1F);
  EXPECT_EQ(modem.SpeedFlag, 1);
  EXPECT_EQ(modem.Speed32, 57600);
  EXPECT_EQ(modem.AutoBaud, 1);
  EXPECT_EQ(modem.ConnectTexts[7], "CONNECT 57600");
  EXPECT_EQ(modem.ResultTexts[7], "CARRIER 57600");
  EXPECT_EQ(modem.ConnectTexts[0], "");
  EXPECT_EQ(modem.CtsRts, 0);
  EXPECT_EQ(modem.DsrDtr, 1);
  EXPECT_EQ(modem.XonXoff, 1);
  EXPECT_EQ(modem.Byte506, 9);
  EXPECT_EQ(modem.PortName, "COM2");
  EXPECT_EQ(Bytes(modem), image.Bytes());  // the 50 bytes at 518 travel unchanged
}

}  // namespace
