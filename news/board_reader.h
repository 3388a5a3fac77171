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

// A board's text file, read by message.
class TextSource {
 public:
  bool Open(const std::string& text_name);
  void Close();
  std::int64_t Size() const { return size_; }
  // The message's line records (0xFF, length, text ...), checked whole.
  TextState Read(std::int32_t text_offset, std::int32_t text_length, std::vector<std::uint8_t>& records);

 private:
  bool ReadMore(std::vector<std::uint8_t>& records, std::size_t wanted);
  dos::RecordFile file_;
  std::int64_t size_ = 0;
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
