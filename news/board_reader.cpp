#include "news/board_reader.h"

#include <array>

#include "dos/filesystem.h"
#include "records/config_location.h"

namespace news {

std::string BbsHome() {
  const std::optional<std::string> home = dos::GetEnv("QUI");
  return home && !home->empty() ? *home : ".";
}

BbsPlaces FindBbs() {
  const std::string config_name = records::SystemConfigName();
  dos::RecordFile file;
  if (const dos::DosError error = file.TryOpen(config_name, 1, dos::Access::Read); error != dos::DosError::None) {
    throw BbsError("QUILLATE.DAT not opened: " + dos::DescribeFailure(config_name, error) +
                   "; set QUI to the BBS home directory that holds it");
  }
  std::array<std::uint8_t, records::SystemConfig::Size> bytes{};
  if (file.ReadSome(bytes) != bytes.size()) {
    throw BbsError("QUILLATE.DAT is shorter than one record: " + dos::ExpandPath(config_name) +
                   "; rebuild it with q-indata 1");
  }
  file.Close();
  BbsPlaces places;
  places.config = records::SystemConfig::Decode(bytes);
  places.board_list = records::BoardListName(places.config);
  const std::string in_system = places.config.SystemPath + "USER.LST";
  places.user_list = dos::Exists(in_system) ? in_system : BbsHome() + "\\USER.LST";
  places.database = places.config.SystemPath + "QNEWS.DB";
  return places;
}

std::vector<BoardEntry> ReadBoards(const std::string& board_list) {
  dos::RecordFile file;
  if (const dos::DosError error = file.TryOpen(board_list, records::BoardRecord::Size, dos::Access::Read);
      error != dos::DosError::None) {
    throw BbsError("BOARDS.DAT not opened: " + dos::DescribeFailure(board_list, error) +
                   "; it belongs in the SystemPath of QUILLATE.DAT");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()) * records::BoardRecord::Size);
  file.Seek(0);
  bytes.resize(file.ReadSome(bytes) * records::BoardRecord::Size);
  file.Close();
  std::vector<BoardEntry> boards;
  for (std::size_t at = 0; at < bytes.size(); at += records::BoardRecord::Size) {
    const auto record = records::BoardRecord::Decode(std::span(bytes).subspan(at, records::BoardRecord::Size));
    boards.push_back({static_cast<int>(boards.size()) + 1, record});
  }
  return boards;
}

mail::BoardBase BaseFiles(const records::SystemConfig& config, const records::BoardRecord& board) {
  return mail::BoardNames(config.MessagePath, board.BaseName);
}

bool IndexScan::Open(const std::string& index_name) {
  if (file_.TryOpen(index_name, mail::MessageIndexRecord::Size, dos::Access::Read) != dos::DosError::None) {
    return false;
  }
  count_ = file_.Size();
  block_first_ = -1;
  return true;
}

std::span<const std::uint8_t> IndexScan::Bytes(std::int64_t n) {
  if (block_first_ < 0 || n < block_first_ || n >= block_first_ + block_count_) {
    block_.resize(static_cast<std::size_t>(BlockRecords) * mail::MessageIndexRecord::Size);
    file_.Seek(n);
    block_count_ = static_cast<std::int64_t>(file_.ReadSome(block_));
    block_first_ = n;
    if (block_count_ == 0) dos::Fail(dos::DosError::DiskReadError, "reading", file_.DosName(), file_.HostPath());
  }
  const auto at = static_cast<std::size_t>(n - block_first_) * mail::MessageIndexRecord::Size;
  return std::span<const std::uint8_t>(block_).subspan(at, mail::MessageIndexRecord::Size);
}

mail::MessageIndexRecord IndexScan::Record(std::int64_t n) { return mail::MessageIndexRecord::Decode(Bytes(n)); }

bool TextSource::Open(const std::string& text_name) {
  if (file_.IsOpen()) file_.Close();
  if (file_.TryOpen(text_name, 1, dos::Access::Read) != dos::DosError::None) return false;
  size_ = file_.SizeBytes();
  return true;
}

void TextSource::Close() {
  if (file_.IsOpen()) file_.Close();
}

bool TextSource::ReadMore(std::vector<std::uint8_t>& records, std::size_t wanted) {
  const std::size_t had = records.size();
  records.resize(wanted);
  return file_.ReadSome(std::span(records).subspan(had)) == wanted - had;
}

TextState TextSource::Read(std::int32_t text_offset, std::int32_t text_length, std::vector<std::uint8_t>& records) {
  records.clear();
  if (text_offset < 0 || text_length < 0) return TextState::Damaged;
  if (static_cast<std::int64_t>(text_offset) + text_length > size_) return TextState::NotYetWritten;
  records.resize(static_cast<std::size_t>(text_length));
  file_.Seek(text_offset);
  if (file_.ReadSome(records) != records.size()) return TextState::NotYetWritten;
  // As quimail reads a text: line records until their sizes reach or pass
  // TextLength, so a last line that runs past it is read whole.
  for (std::size_t at = 0; at < records.size();) {
    if (records[at] != 0xFF) return TextState::Damaged;
    if (at + 2 > records.size() && !ReadMore(records, at + 2)) return TextState::NotYetWritten;
    const std::size_t end = at + 2 + static_cast<std::size_t>(records[at + 1]);
    if (end > records.size() && !ReadMore(records, end)) return TextState::NotYetWritten;
    at = end;
  }
  return TextState::Whole;
}

}  // namespace news
