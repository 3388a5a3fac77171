// Helpers for the mail processor's tests: a temporary directory that cleans
// up after itself, raw file bytes, and message bases written byte by byte
// (independently of the codec under test).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mail_test {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory under the system's temporary directory.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quimail-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The directory as a DOS directory text: ends in a separator.
  std::string Dir() const { return path_ + "/"; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The existing file of that name in any letter case (new files are made
  // in lower case), or the name as given when there is none.
  std::string Found(const std::string& name) const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      const std::string found = entry.path().filename().string();
      if (found.size() == name.size() &&
          std::equal(found.begin(), found.end(), name.begin(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                 std::toupper(static_cast<unsigned char>(b)); })) {
        return entry.path().string();
      }
    }
    return File(name);
  }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

inline void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

inline std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

inline void PutText(Bytes& bytes, std::size_t at, const std::string& text) {
  bytes[at] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// One 248-byte index record: offset 0 TextOffset, 4 TextLength, 8 Flags,
// 41 FromName, 137 Subject.
inline Bytes IndexRecordBytes(std::uint32_t text_offset, std::uint32_t text_length, std::uint16_t flags,
                              const std::string& subject = {}) {
  Bytes bytes(248, 0);
  Put32(bytes, 0, text_offset);
  Put32(bytes, 4, text_length);
  Put16(bytes, 8, flags);
  PutText(bytes, 41, "Sysop");
  PutText(bytes, 137, subject);
  return bytes;
}

// One .MTX line record: FF, length, text.
inline Bytes LineBytes(const std::string& text) {
  Bytes bytes(text.size() + 2);
  bytes[0] = 0xFF;
  bytes[1] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + 2);
  return bytes;
}

// A message of the board under construction: its flags and lines.
struct TestMessage {
  std::uint16_t flags = 0;
  std::vector<std::string> lines;
};

// Writes NAME.IDX and NAME.MTX into `dir` (upper-case names) from the
// messages, texts one after another; returns {index bytes, text bytes}.
inline std::pair<Bytes, Bytes> WriteBoard(const TempDir& dir, const std::string& name,
                                          const std::vector<TestMessage>& messages) {
  Bytes index;
  Bytes text;
  for (std::size_t n = 0; n < messages.size(); ++n) {
    const std::size_t offset = text.size();
    for (const auto& line : messages[n].lines) {
      const Bytes record = LineBytes(line);
      text.insert(text.end(), record.begin(), record.end());
    }
    const Bytes record = IndexRecordBytes(static_cast<std::uint32_t>(offset),
                                          static_cast<std::uint32_t>(text.size() - offset),
                                          messages[n].flags, "Message " + std::to_string(n));
    index.insert(index.end(), record.begin(), record.end());
  }
  WriteBytes(dir.File(name + ".IDX"), index);
  WriteBytes(dir.File(name + ".MTX"), text);
  return {index, text};
}

}  // namespace mail_test

#include "records/board_record.h"
#include "records/system_config.h"

namespace mail_test {

// One board of BOARDS.DAT.
struct TestBoard {
  std::string description;
  std::string base_name;
  std::uint16_t net_type = 0;
  std::uint16_t max_messages = 100;
};

// QUILLATE.DAT with both paths set to `dir`.
inline void WriteConfig(const TempDir& dir) {
  records::SystemConfig config;
  config.SystemPath = dir.Dir();
  config.MessagePath = dir.Dir();
  const auto bytes = config.Encode();
  WriteBytes(dir.File("QUILLATE.DAT"), Bytes(bytes.begin(), bytes.end()));
}

inline void WriteBoards(const TempDir& dir, const std::vector<TestBoard>& boards) {
  Bytes all;
  for (const auto& board : boards) {
    records::BoardRecord record;
    record.Description = board.description;
    record.BaseName = board.base_name;
    record.NetType = board.net_type;
    record.MaxMessages = board.max_messages;
    record.NetMailPath = dir.Dir();
    const auto bytes = record.Encode();
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  WriteBytes(dir.File("BOARDS.DAT"), all);
}

}  // namespace mail_test

namespace mail_test {

// A count as the count cell shows it from column 72: the digits, then the
// blanks of a freshly drawn cell.
inline std::string PadTally(std::int64_t count) {
  std::string text = std::to_string(count);
  return text + std::string(text.size() < 6 ? 6 - text.size() : 0, ' ');
}

}  // namespace mail_test
