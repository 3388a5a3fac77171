#include "news/board_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <utility>

#include "dos/error.h"
#include "dos/filesystem.h"
#include "dos/host_io.h"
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

void MappedName::Map() {
  try {
    host_path_ = dos::HostPath(dos_name_);
  } catch (const dos::RuntimeError&) {
    host_path_.clear();
  }
}

const std::string& MappedName::HostPath() {
  if (host_path_.empty()) Map();
  return host_path_;
}

std::optional<dos::FileVersion> MappedName::Version() {
  if (!host_path_.empty()) {
    if (std::optional<dos::FileVersion> version = dos::VersionOfHost(host_path_)) return version;
  }
  Map();
  if (host_path_.empty()) return std::nullopt;
  return dos::VersionOfHost(host_path_);
}

TextSource& TextSource::operator=(TextSource&& other) noexcept {
  if (this != &other) {
    Close();
    std::swap(fd_, other.fd_);
    size_ = other.size_;
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

bool TextSource::Open(const std::string& text_name) {
  MappedName name(text_name);
  return !name.HostPath().empty() && OpenHost(name.HostPath());
}

bool TextSource::OpenHost(const std::string& host_path) {
  Close();
  int fd = -1;
  if (dos::host::Open(host_path, O_RDONLY, 0, fd) != 0) return false;
  fd_ = fd;
  if (!Stat()) {
    Close();
    return false;
  }
  return true;
}

bool TextSource::Stat() {
  struct stat info {};
  if (dos::host::FileStat(fd_, info) != 0) return false;
  size_ = static_cast<std::int64_t>(info.st_size);
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

void TextSource::Close() {
  if (fd_ >= 0) dos::host::Close(fd_);
  fd_ = -1;
  size_ = 0;
  device_ = inode_ = 0;
}

bool TextSource::ReadMore(std::vector<std::uint8_t>& records, std::int64_t offset, std::size_t wanted) const {
  const std::size_t had = records.size();
  records.resize(wanted);
  std::size_t got = 0;
  return dos::host::ReadAt(fd_, records.data() + had, wanted - had, offset + static_cast<std::int64_t>(had), got) ==
             0 &&
         got == wanted - had;
}

TextState TextSource::Read(std::int32_t text_offset, std::int32_t text_length, std::vector<std::uint8_t>& records) {
  records.clear();
  if (text_offset < 0 || text_length < 0) return TextState::Damaged;
  if (fd_ < 0) return TextState::NotYetWritten;
  const std::int64_t end = static_cast<std::int64_t>(text_offset) + text_length;
  // The file may have grown since it was opened or last looked at.
  if (end > size_ && (!Stat() || end > size_)) return TextState::NotYetWritten;
  if (!ReadMore(records, text_offset, static_cast<std::size_t>(text_length))) return TextState::NotYetWritten;
  // As quimail reads a text: line records until their sizes reach or pass
  // TextLength, so a last line that runs past it is read whole.
  for (std::size_t at = 0; at < records.size();) {
    if (records[at] != 0xFF) return TextState::Damaged;
    if (at + 2 > records.size() && !ReadMore(records, text_offset, at + 2)) return TextState::NotYetWritten;
    const std::size_t line_end = at + 2 + static_cast<std::size_t>(records[at + 1]);
    if (line_end > records.size() && !ReadMore(records, text_offset, line_end)) return TextState::NotYetWritten;
    at = line_end;
  }
  return TextState::Whole;
}

}  // namespace news
