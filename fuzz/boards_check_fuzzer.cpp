// q-boards check on an arbitrary message base, in the PACK fuzzer's input
// form: byte 0 is MaxMessages, byte 1 the number of index records (0..15),
// then their 248-byte records, then the text file. The check must change
// no file and never stop; and a base it finds healthy must be one that PACK
// packs without a run-time error.
#include <cstdint>

#include "boards/health.h"
#include "console/testing.h"
#include "dos/error.h"
#include "dos/name_cache.h"
#include "fuzz/message_base_input.h"
#include "mail/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto base = fuzz::PlaceMessageBase(data, size, "boards-check-fuzz", true);
  if (!base) return 0;
  const std::string& dir = base->dir;
  dos::detail::ForgetListings();
  records::BoardRecord board;
  board.BaseName = "fuzz";
  bool healthy = false;
  try {
    healthy = boards::MessageBaseProblems(dir, board).empty();
  } catch (const dos::RuntimeError&) {
    std::abort();  // a damaged base is a problem to report, never a stop
  }
  fuzz::Check(fuzz::Read(dir + "fuzz.idx") == base->index && fuzz::Read(dir + "fuzz.mtx") == base->text);
  if (!healthy) return 0;
  console::testing::UseModelOnly();
  try {
    mail::PackBoard(dir, "fuzz", base->max_messages);
  } catch (const dos::RuntimeError&) {
    std::abort();
  }
  return 0;
}
