#include "records/modem_record.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "records/golden_image.h"

namespace {

using records::ModemRecord;

static_assert(ModemRecord::Size == 568);

std::vector<std::uint8_t> Bytes(const ModemRecord& modem) {
  const auto encoded = modem.Encode();
  return {encoded.begin(), encoded.end()};
}

// MODEM.DAT's default record from the layout table.
std::vector<std::uint8_t> ExpectedDefault() {
  golden::Image image(568);
  image.Word(0, 19200).Byte(2, 1).Text(3, "ATZ").Text(84, "ATA").Text(125, "~~~+++~~~ATH0").Text(166, "ATH1M0");
  image.Word(207, 30).Byte(209, 1).Long(210, 19200);
  const char* connect[8] = {"CONNECT",      "CONNECT 1200",  "CONNECT 2400",  "CONNECT 4800",
                            "CONNECT 9600", "CONNECT 14400", "CONNECT 19200", "CONNECT 38400"};
  const char* result[8] = {"ERROR", "BUSY", "NO CARRIER", "OK", "RING", "NO DIALTONE", "NO ANSWER", "VOICE"};
  for (std::size_t k = 0; k < 8; ++k) {
    image.Text(215 + 21 * k, connect[k]).Text(383 + 15 * k, result[k]);
  }
  image.Byte(503, 1).Byte(504, 1);
  return image.Bytes();
}

TEST(ModemRecordTests, DefaultRecordMatchesTheLayoutTable) {
  const auto bytes = Bytes(records::DefaultModemRecord());
  ASSERT_EQ(bytes.size(), 568u);
  EXPECT_EQ(golden::FirstDifference(bytes, ExpectedDefault()), -1);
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

TEST(ModemRecordTests, DecodeRejectsAWrongSize) {
  for (std::size_t size : {0u, 567u, 569u}) {
    std::vector<std::uint8_t> bytes(size);
    EXPECT_THROW(ModemRecord::Decode(bytes), std::invalid_argument) << size;
  }
}

}  // namespace
