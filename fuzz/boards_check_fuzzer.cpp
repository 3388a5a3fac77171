// q-boards check on an arbitrary message base, in the PACK fuzzer's input
// form: byte 0 is MaxMessages, byte 1 the number of index records (0..15),
// then their 248-byte records, then the text file. The check must change
// no file and never stop; and a base it finds healthy must be one that PACK
// packs without a run-time error.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boards/health.h"
#include "console/testing.h"
#include "dos/error.h"
#include "dos/name_cache.h"
#include "mail/pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "boards-check-fuzz-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data())) + "/";
  }();
  return dir;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t max_messages = data[0];
  const std::size_t index_size = std::min<std::size_t>(data[1] % 16 * 248 + (data[1] >= 128 ? 100 : 0), size - 2);
  const Bytes index(data + 2, data + 2 + index_size);
  const Bytes text(data + 2 + index_size, data + size);
  const std::string& dir = WorkDir();
  std::filesystem::remove(dir + "fuzz.id$");
  std::filesystem::remove(dir + "fuzz.mt$");
  Write(dir + "fuzz.idx", index);
  Write(dir + "fuzz.mtx", text);
  dos::detail::ForgetListings();
  records::BoardRecord board;
  board.BaseName = "fuzz";
  bool healthy = false;
  try {
    healthy = boards::MessageBaseProblems(dir, board).empty();
  } catch (const dos::RuntimeError&) {
    std::abort();  // a damaged base is a problem to report, never a stop
  }
  Check(Read(dir + "fuzz.idx") == index && Read(dir + "fuzz.mtx") == text);
  if (!healthy) return 0;
  console::testing::UseModelOnly();
  try {
    mail::PackBoard(dir, "fuzz", max_messages);
  } catch (const dos::RuntimeError&) {
    std::abort();
  }
  return 0;
}
