#include "records/lottery_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t LineWidth = 255;
constexpr std::size_t LineOffset(std::size_t i) { return 16 + StringFieldSize(LineWidth) * i; }

static_assert(LineOffset(10) + 4 == LotteryRecord::Size);

}  // namespace

LotteryRecord LotteryRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "LOTTERY.DAT record");
  LotteryRecord lottery;
  std::copy(bytes.begin(), bytes.end(), lottery.Image.begin());
  for (std::size_t i = 0; i < lottery.ScoreLines.size(); ++i) {
    lottery.ScoreLines[i] = GetString(bytes, LineOffset(i), LineWidth);
  }
  return lottery;
}

std::array<std::uint8_t, LotteryRecord::Size> LotteryRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  for (std::size_t i = 0; i < ScoreLines.size(); ++i) {
    UpdateString(bytes, LineOffset(i), LineWidth, ScoreLines[i]);
  }
  return bytes;
}

LotteryRecord DefaultLotteryRecord(std::string_view date_text) {
  const std::string line = "Nobody!" + std::string(28, ' ') + "0 Points" + std::string(7, ' ') + std::string(date_text);
  LotteryRecord lottery;
  lottery.ScoreLines.fill(line);
  return LotteryRecord::Decode(lottery.Encode());
}

}  // namespace records
