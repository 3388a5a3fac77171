// Writing and reading stored message files through the dos layer.
#include "mail/stored_message.h"

namespace mail {

dos::RecordFile WriteStoredMessageHeader(std::string_view file_name, std::string_view user_note,
                                         const StoredMessageHeader& header) {
  dos::RecordFile file;
  file.Create(file_name, 1, dos::Links::Refuse);
  file.Write(header.Encode());
  if (!user_note.empty()) {
    std::string line = "\x01USERNOTE:";
    line.append(user_note);
    line.push_back('\r');
    file.Write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  }
  return file;
}

StoredMessageHeader ReadStoredMessageHeader(std::string_view file_name) {
  dos::RecordFile file;
  file.Open(file_name, 1, dos::Access::Read, dos::Links::Refuse);
  std::array<std::uint8_t, StoredMessageHeader::Size> bytes{};
  file.Read(bytes);
  file.Close();
  return StoredMessageHeader::Decode(bytes);
}

dos::DosError StoredMessageReader::TryOpen(std::string_view file_name) {
  return file_.TryOpen(file_name, 1, dos::Access::Read, dos::Links::Refuse);
}

dos::DosError StoredMessageReader::TryOpenIn(const dos::HeldDirectory& dir, std::string_view leaf) {
  return file_.TryOpenIn(dir, leaf, 1);
}

StoredMessageHeader StoredMessageReader::ReadHeader() {
  std::array<std::uint8_t, StoredMessageHeader::Size> bytes{};
  file_.Seek(0);
  file_.Read(bytes);
  return StoredMessageHeader::Decode(bytes);
}

std::span<const std::uint8_t> StoredMessageReader::NextPiece() {
  if (!piece_) piece_ = std::make_unique_for_overwrite<std::uint8_t[]>(PieceSize);
  const std::span<std::uint8_t> piece(piece_.get(), PieceSize);
  return piece.first(file_.ReadSome(piece));
}

void StoredMessageReader::Rewind() { file_.Seek(StoredMessageHeader::Size); }

void StoredMessageReader::RewindToStart() { file_.Seek(0); }

void StoredMessageReader::Close() { file_.Close(); }

}  // namespace mail
