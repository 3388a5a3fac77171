// The message base that a fuzz input stands for, shared by the targets that
// work on one board's files: byte 0 is MaxMessages, byte 1 the number of
// 248-byte index records (its low four bits), then the index, then the text
// file. Written as fuzz.idx and fuzz.mtx in a work directory of the
// process's own, with the work files of an earlier PACK removed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct MessageBaseInput {
  std::string dir;  // ends with '/'; the base is dir + "fuzz"
  std::uint16_t max_messages = 0;
  Bytes index;
  Bytes text;
};

// The base of one input, written out; none for an input under two bytes.
// With `partial_records`, a byte 1 of 128 or more adds 100 bytes to the
// index, so that its last record is cut short.
inline std::optional<MessageBaseInput> PlaceMessageBase(const std::uint8_t* data, std::size_t size,
                                                        const char* dir_prefix, bool partial_records) {
  if (size < 2) return std::nullopt;
  static const std::string dir = [dir_prefix] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(dir_prefix) + "-XXXXXX")).string();
    return std::string(::mkdtemp(pattern.data())) + "/";
  }();
  const std::size_t records = std::size_t{data[1]} % 16 * 248;
  const std::size_t partial = partial_records && data[1] >= 128 ? 100 : 0;
  const std::size_t index_size = std::min<std::size_t>(records + partial, size - 2);
  MessageBaseInput base{dir, data[0], Bytes(data + 2, data + 2 + index_size), Bytes(data + 2 + index_size, data + size)};
  std::filesystem::remove(dir + "fuzz.id$");
  std::filesystem::remove(dir + "fuzz.mt$");
  Write(dir + "fuzz.idx", base.index);
  Write(dir + "fuzz.mtx", base.text);
  return base;
}

}  // namespace fuzz
