// PACK on an arbitrary board: byte 0 is MaxMessages, byte 1 the number of
// index records (0..15), then their 248-byte records, then the text file.
// Packing must either stop with a run-time error and leave the board as it
// was, or leave records whose texts follow one another without a gap and
// fill the text file exactly.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/testing.h"
#include "dos/error.h"
#include "mail/pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pack-fuzz-XXXXXX").string();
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

std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPacked(const Bytes& index, const Bytes& text) {
  Check(index.size() % 248 == 0);
  std::uint64_t next = 0;
  for (std::size_t at = 0; at < index.size(); at += 248) {
    Check(Get32(index, at) == next);
    next += Get32(index, at + 4);
  }
  Check(next == text.size());
  for (std::size_t at = 0; at < text.size(); at += std::size_t{text[at + 1]} + 2) {
    Check(text[at] == 0xFF && at + 1 < text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t max_messages = data[0];
  const std::size_t index_size = std::min<std::size_t>(data[1] % 16 * 248, size - 2);
  const Bytes index(data + 2, data + 2 + index_size);
  const Bytes text(data + 2 + index_size, data + size);
  const std::string& dir = WorkDir();
  std::filesystem::remove(dir + "fuzz.id$");
  std::filesystem::remove(dir + "fuzz.mt$");
  Write(dir + "fuzz.idx", index);
  Write(dir + "fuzz.mtx", text);
  console::testing::UseModelOnly();
  try {
    mail::PackBoard(dir, "fuzz", max_messages);
  } catch (const dos::RuntimeError&) {
    Check(Read(dir + "fuzz.idx") == index && Read(dir + "fuzz.mtx") == text);
    return 0;
  }
  const Bytes packed_index = Read(dir + "fuzz.idx");
  const Bytes packed_text = Read(dir + "fuzz.mtx");
  if (packed_index != index || packed_text != text) CheckPacked(packed_index, packed_text);
  return 0;
}
