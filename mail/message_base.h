// A board's message base: the index file (.IDX) of 248-byte records and the
// text file (.MTX) of line records (0xFF, length, text).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/base_halves.h"
#include "dos/file.h"
#include "mail/text.h"

namespace mail {

// Flags bits of MessageIndexRecord.
namespace flag {
constexpr std::uint16_t Deleted = 0x0001;
constexpr std::uint16_t Held = 0x0002;
constexpr std::uint16_t Permanent = 0x0004;
constexpr std::uint16_t Sent = 0x0008;
}  // namespace flag

struct MessageIndexRecord {
  static constexpr std::size_t Size = 248;

  std::int32_t TextOffset = 0;
  std::int32_t TextLength = 0;
  std::uint16_t Flags = 0;
  std::uint16_t Attribute = 0;
  std::uint16_t Cost = 0;
  std::uint8_t Reserved14 = 0;
  std::uint16_t ReplyTo = 0;
  std::uint16_t NextReply = 0;
  std::uint16_t TimesRead = 0;
  PackedStamp StoredStamp{};
  PackedStamp WrittenStamp{};
  std::uint16_t OrigZone = 0;
  std::uint16_t OrigNet = 0;
  std::uint16_t OrigNode = 0;
  std::uint16_t OrigPoint = 0;
  std::string FromName;   // at most 30
  std::string UserNote;   // at most 25
  std::uint16_t DestZone = 0;
  std::uint16_t DestNet = 0;
  std::uint16_t DestNode = 0;
  std::uint16_t DestPoint = 0;
  std::string ToName;     // at most 30
  std::string Subject;    // at most 72
  std::array<std::uint8_t, 38> Reserved210{};
  // The record's bytes as read (or zero), so that bytes behind the texts'
  // lengths are written back as they were.
  std::array<std::uint8_t, Size> Image{};

  static MessageIndexRecord Decode(std::span<const std::uint8_t> bytes);
  std::array<std::uint8_t, Size> Encode() const;
};

// The DOS names of a board's files and its record count.
struct BoardBase : board::BaseFiles {
  std::int32_t LastIndex = -1;
};

// Builds the names (BaseName upper-cased), creates missing files empty,
// takes LastIndex from the index file's record count. Finishes a pack that
// was interrupted between its two renames before anything reads the base.
// A BaseName that is not a DOS file name (error 3) and a half-missing base
// (error 2, naming the missing file) are run-time errors; nothing is made.
BoardBase OpenBoardBase(std::string_view message_path, std::string_view base_name);

using board::FinishInterruptedPack;
using board::IsValidBaseName;
using board::MissingHalf;

// The board's names (BaseName upper-cased) without touching any file.
BoardBase BoardNames(std::string_view message_path, std::string_view base_name);

// The DOS names of the work files that a pack builds beside the board.
using BoardWorkNames = board::BaseFiles;
BoardWorkNames WorkNames(const BoardBase& base);

// Reads one line record at the file's position (record size 1). A record
// that does not start with 0xFF is run-time error 100 naming the byte offset.
std::string ReadTextLine(dos::RecordFile& text_file);
// Reads one line record as ReadTextLine does and appends its bytes (0xFF,
// length, text) to `records`; returns the text's length. For copying lines
// as they are, without taking them apart.
std::size_t AppendTextLineRecord(dos::RecordFile& text_file, std::vector<std::uint8_t>& records);
// Writes 0xFF, the length and the text (cut to 255) at the file's position.
void WriteTextLine(dos::RecordFile& text_file, std::string_view line);
// Appends the same line record to `records`, for writing many at once.
void PutTextLine(std::vector<std::uint8_t>& records, std::string_view line);

void ClearIndexRecord(MessageIndexRecord& record);
void SetFlag(std::uint16_t& flags, std::uint16_t bit);
bool TestFlag(std::uint16_t flags, std::uint16_t bit);

// Index records by record number (file opened with record size 248).
MessageIndexRecord ReadIndexRecord(dos::RecordFile& index_file, std::int64_t record);
void WriteIndexRecord(dos::RecordFile& index_file, std::int64_t record,
                      const MessageIndexRecord& value);

}  // namespace mail
