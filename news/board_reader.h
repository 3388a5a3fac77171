// The news server's one door to the BBS's files: the configuration, the
// board list and each board's message base, read without ever writing and
// without trusting that another program (the DOS BBS, quimail) is not
// writing them at the same time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/file.h"
#include "dos/file_version.h"
#include "mail/message_base.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace news {

// QUILLATE.DAT or BOARDS.DAT cannot be read; what() names the file, its
// host path and the reason.
class BbsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BbsPlaces {
  records::SystemConfig config;
  std::string board_list;  // DOS name of BOARDS.DAT
  std::string user_list;   // DOS name of USER.LST: in SystemPath, else in the BBS home
  std::string database;    // DOS name of QNEWS.DB in SystemPath
};

// The DOS name of the BBS home that QUI names ("." without QUI).
std::string BbsHome();

// Reads QUILLATE.DAT through QUI. Throws BbsError.
BbsPlaces FindBbs();

struct BoardEntry {
  int number = 0;  // from 1
  records::BoardRecord record;
};

// Every whole record of BOARDS.DAT. Throws BbsError.
std::vector<BoardEntry> ReadBoards(const std::string& board_list);

// The DOS names of a board's two files.
mail::BoardBase BaseFiles(const records::SystemConfig& config, const records::BoardRecord& board);

// A board's index file read front to back in large blocks.
class IndexScan {
 public:
  // False when the file cannot be opened (it does not exist yet).
  bool Open(const std::string& index_name);
  std::int64_t Count() const { return count_; }
  // Record n; records are read in increasing order for speed, any order works.
  mail::MessageIndexRecord Record(std::int64_t n);
  // The 248 bytes of record n, valid until the next call.
  std::span<const std::uint8_t> Bytes(std::int64_t n);

 private:
  static constexpr std::int64_t BlockRecords = 4096;
  dos::RecordFile file_;
  std::int64_t count_ = 0;
  std::int64_t block_first_ = -1;
  std::int64_t block_count_ = 0;
  std::vector<std::uint8_t> block_;
};

enum class TextState {
  Whole,
  NotYetWritten,  // the text runs past the end of the text file: still being written
  Damaged,        // the line records do not add up to the message's TextLength
};

// A DOS name mapped to its host path once and looked at with one stat from
// then on; mapped again while the file is not found there.
class MappedName {
 public:
  explicit MappedName(std::string dos_name = {}) : dos_name_(std::move(dos_name)) {}
  const std::string& DosName() const { return dos_name_; }
  // The file's version now; nullopt when there is none.
  std::optional<dos::FileVersion> Version();
  // The host path (empty when the name cannot be mapped).
  const std::string& HostPath();

 private:
  void Map();
  std::string dos_name_;
  std::string host_path_;
};

// A board's text file, read by message, each message with one read.
class TextSource {
 public:
  TextSource() = default;
  ~TextSource() { Close(); }
  TextSource(TextSource&& other) noexcept { *this = std::move(other); }
  TextSource& operator=(TextSource&& other) noexcept;
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  bool Open(const std::string& text_name);
  bool OpenHost(const std::string& host_path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // True when the open file is the one `version` describes.
  bool Is(const dos::FileVersion& version) const { return device_ == version.device && inode_ == version.inode; }
  std::int64_t Size() const { return size_; }
  // The message's line records (0xFF, length, text ...), checked whole.
  TextState Read(std::int32_t text_offset, std::int32_t text_length, std::vector<std::uint8_t>& records);

 private:
  bool ReadMore(std::vector<std::uint8_t>& records, std::int64_t offset, std::size_t wanted) const;
  bool Stat();
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// Calls `line(text)` for each line of a whole record run from TextSource.
template <typename LineFn>
void ForEachLine(std::span<const std::uint8_t> records, LineFn&& line) {
  for (std::size_t at = 0; at + 2 <= records.size();) {
    const std::size_t length = records[at + 1];
    line(std::string_view(reinterpret_cast<const char*>(records.data()) + at + 2, length));
    at += 2 + length;
  }
}

}  // namespace news
