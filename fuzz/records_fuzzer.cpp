// Any bytes through every record decoder: a buffer of the record's size
// decodes, encodes to the very same bytes and, for the records the mail
// processor reads, edited texts stay within their fields; any other size
// is refused with std::invalid_argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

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

void Check(bool condition) {
  if (!condition) std::abort();
}

template <typename Record>
void RoundTrip(std::span<const std::uint8_t> input) {
  try {
    Record::Decode(input);
    Check(input.size() == Record::Size);
  } catch (const std::invalid_argument&) {
    Check(input.size() != Record::Size);
  }
  if (input.size() < Record::Size) return;
  const auto bytes = input.first(Record::Size);
  const auto encoded = Record::Decode(bytes).Encode();
  Check(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  RoundTrip<records::SystemConfig>(input);
  RoundTrip<records::BoardRecord>(input);
  RoundTrip<records::UserRecord>(input);
  RoundTrip<records::MacroRecord>(input);
  RoundTrip<records::ModemRecord>(input);
  RoundTrip<records::NetworkRecord>(input);
  RoundTrip<records::FileAreaRecord>(input);
  RoundTrip<records::DirRecord>(input);
  RoundTrip<records::ZLogRecord>(input);
  RoundTrip<records::EventRecord>(input);
  RoundTrip<records::LastCallerRecord>(input);
  RoundTrip<records::VerboseRecord>(input);
  RoundTrip<records::VoteRecord>(input);
  RoundTrip<records::ShortMessageRecord>(input);
  RoundTrip<records::RumorRecord>(input);
  RoundTrip<records::NuvRecord>(input);
  RoundTrip<records::OneLinerRecord>(input);
  RoundTrip<records::LotteryRecord>(input);
  if (size >= records::BoardRecord::Size) {
    // An edited text is stored cut to its field; an unedited one keeps even
    // a length byte above the width, which decoding reads as the width.
    records::BoardRecord board = records::BoardRecord::Decode(input.first(records::BoardRecord::Size));
    const bool edited = !board.Description.empty();
    board.NetMailPath += board.Description + board.Description;
    const auto encoded = board.Encode();
    Check(!edited || encoded[54] <= 40);
    Check(records::BoardRecord::Decode(encoded).NetMailPath.size() <= 40);
  }
  return 0;
}
