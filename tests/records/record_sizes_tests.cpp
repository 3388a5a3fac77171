// Sizes of every record type and the refusal of a buffer of any other size.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "records/board_record.h"
#include "records/dir_record.h"
#include "records/event_record.h"
#include "records/file_area_record.h"
#include "records/last_caller_record.h"
#include "records/lottery_record.h"
#include "records/macro_record.h"
#include "records/modem_record.h"
#include "records/network_record.h"
#include "records/nuv_record.h"
#include "records/one_liner_record.h"
#include "records/rumor_record.h"
#include "records/short_message_record.h"
#include "records/system_config.h"
#include "records/user_record.h"
#include "records/verbose_record.h"
#include "records/vote_record.h"
#include "records/zlog_record.h"

namespace {

template <typename Record, std::size_t Bytes>
struct Sized {
  using Type = Record;
  static constexpr std::size_t Expected = Bytes;
};

template <typename T>
class RecordSizeTests : public ::testing::Test {};

using AllRecords = ::testing::Types<
    Sized<records::SystemConfig, 2872>, Sized<records::BoardRecord, 258>, Sized<records::UserRecord, 415>,
    Sized<records::MacroRecord, 964>, Sized<records::ModemRecord, 568>, Sized<records::NetworkRecord, 248>,
    Sized<records::FileAreaRecord, 241>, Sized<records::DirRecord, 182>, Sized<records::ZLogRecord, 45>,
    Sized<records::EventRecord, 65>, Sized<records::LastCallerRecord, 83>, Sized<records::VerboseRecord, 810>,
    Sized<records::VoteRecord, 512>, Sized<records::ShortMessageRecord, 163>, Sized<records::RumorRecord, 145>,
    Sized<records::NuvRecord, 371>, Sized<records::OneLinerRecord, 4096>, Sized<records::LotteryRecord, 2580>>;
TYPED_TEST_SUITE(RecordSizeTests, AllRecords);

TYPED_TEST(RecordSizeTests, HasItsFixedSizeAndRefusesOthers) {
  using Record = typename TypeParam::Type;
  static_assert(Record::Size == TypeParam::Expected);
  EXPECT_EQ(Record{}.Encode().size(), TypeParam::Expected);
  for (std::size_t size : {std::size_t{0}, Record::Size - 1, Record::Size + 1}) {
    std::vector<std::uint8_t> bytes(size);
    EXPECT_THROW(Record::Decode(bytes), std::invalid_argument) << size;
  }
  // Every byte, including length bytes above a field's width, survives decoding and encoding.
  std::vector<std::uint8_t> bytes(Record::Size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
  const auto encoded = Record::Decode(bytes).Encode();
  EXPECT_EQ(std::vector<std::uint8_t>(encoded.begin(), encoded.end()), bytes);
}

}  // namespace
