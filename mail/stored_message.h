// Stored message files (*.MSG): the 190-byte FidoNet header, its date text,
// and writing and reading the header through the dos layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "mail/text.h"

namespace mail {

// The header at the start of every stored message file. The four words at
// 176..182 fill the standard's 8 spare bytes with zones and points.
struct StoredMessageHeader {
  static constexpr std::size_t Size = 190;
  static constexpr std::size_t NameWidth = 36;
  static constexpr std::size_t SubjectWidth = 72;
  static constexpr std::size_t DateWidth = 20;

  std::string FromName;  // up to 36 characters in the file
  std::string ToName;
  std::string Subject;   // up to 72
  std::string DateText;  // up to 20
  std::uint16_t TimesRead = 0;
  std::uint16_t DestNode = 0;
  std::uint16_t OrigNode = 0;
  std::uint16_t Cost = 0;
  std::uint16_t OrigNet = 0;
  std::uint16_t DestNet = 0;
  std::uint16_t DestZone = 0;
  std::uint16_t OrigZone = 0;
  std::uint16_t DestPoint = 0;
  std::uint16_t OrigPoint = 0;
  std::uint16_t ReplyTo = 0;
  std::uint16_t Attribute = 0;
  std::uint16_t NextReply = 0;

  // Text fields end at their first NUL (or fill the field); throws
  // std::invalid_argument when bytes is not exactly Size long.
  static StoredMessageHeader Decode(std::span<const std::uint8_t> bytes);
  // Texts NUL-padded to their field widths (longer texts cut to the field).
  std::array<std::uint8_t, Size> Encode() const;
};

// The Attribute word that every scanned message carries: the Local bit.
constexpr std::uint16_t LocalAttribute = 0x0100;

// The last n characters of text, or all of it when it is shorter.
std::string RightPart(std::string_view text, std::size_t n);

// "05 Mar 95  14:07:09": the 19-character date text of a stamp.
std::string FormatMessageDate(const PackedStamp& stamp);

// Creates (or truncates) the file, writes the header and, when the note is
// not empty, the ^AUSERNOTE: kludge line. The file (record size 1) stays
// open for the caller to append the text and close. A symbolic link or
// anything but a plain file of that name is refused (error 5), never
// written through.
dos::RecordFile WriteStoredMessageHeader(std::string_view file_name, std::string_view user_note,
                                         const StoredMessageHeader& header);

// Reads the first 190 bytes of the file; a missing file or one shorter than
// the header is a run-time I/O error, a symbolic link or anything but a
// plain file error 5.
StoredMessageHeader ReadStoredMessageHeader(std::string_view file_name);

// A stored message file opened for tossing: the header, then the text in
// pieces of a fixed size, so that a message of any size is read in a fixed
// amount of memory. The file is opened without following a symbolic link
// at its name: only a plain file opens.
class StoredMessageReader {
 public:
  static constexpr std::size_t PieceSize = 64 * 1024;

  // The open's DOS error: None, 5 for a link or anything that is not a
  // plain file, 2 when the file is gone.
  [[nodiscard]] dos::DosError TryOpen(std::string_view file_name);
  // The same for the file `leaf` of a mail directory held open.
  [[nodiscard]] dos::DosError TryOpenIn(const dos::HeldDirectory& dir, std::string_view leaf);
  std::int64_t SizeBytes() const { return file_.SizeBytes(); }
  // The header; a file shorter than it is run-time error 100.
  StoredMessageHeader ReadHeader();
  // The next piece of the text after the header, empty at its end; valid
  // until the next call. A failed read is a run-time error.
  std::span<const std::uint8_t> NextPiece();
  // Back to the first byte of the text.
  void Rewind();
  // Back to the first byte of the file: NextPiece then gives the header's
  // bytes too (for taking the file's identity).
  void RewindToStart();
  void Close();

 private:
  dos::RecordFile file_;
  std::unique_ptr<std::uint8_t[]> piece_;  // PieceSize bytes once used, never zero-filled
};

}  // namespace mail
