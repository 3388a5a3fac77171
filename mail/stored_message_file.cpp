// Writing and reading stored message files through the dos layer.
#include "mail/stored_message.h"

namespace mail {

dos::RecordFile WriteStoredMessageHeader(std::string_view file_name, std::string_view user_note,
                                         const StoredMessageHeader& header) {
  dos::RecordFile file;
  file.Create(file_name, 1);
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
  file.Open(file_name, 1, dos::Access::Read);
  std::array<std::uint8_t, StoredMessageHeader::Size> bytes{};
  file.Read(bytes);
  file.Close();
  return StoredMessageHeader::Decode(bytes);
}

StoredMessage ReadStoredMessage(std::string_view file_name) {
  dos::RecordFile file;
  file.Open(file_name, 1, dos::Access::Read);
  std::array<std::uint8_t, StoredMessageHeader::Size> bytes{};
  file.Read(bytes);
  StoredMessage message{StoredMessageHeader::Decode(bytes), {}};
  const std::int64_t rest = file.SizeBytes() - static_cast<std::int64_t>(bytes.size());
  if (rest > 0) {
    message.Body.resize(static_cast<std::size_t>(rest));
    message.Body.resize(file.ReadSome(message.Body));
  }
  file.Close();
  return message;
}

}  // namespace mail
