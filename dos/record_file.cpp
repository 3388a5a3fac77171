// Files of fixed-size records over the buffered host file.
#include <algorithm>
#include <memory>

#include "dos/buffered_file.h"
#include "dos/file.h"
#include "dos/held_directory.h"

namespace dos {

struct RecordFile::State {
  std::unique_ptr<detail::BufferedFile> file;
  std::size_t record_size = 1;
  std::int64_t position = 0;  // bytes
  std::string dos_name;
};

namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

RecordFile::RecordFile() : state_(std::make_unique<State>()) {}
RecordFile::~RecordFile() = default;
RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;

DosError RecordFile::TryOpen(std::string_view dos_name, std::size_t record_size, Access access, Links links) {
  if (!state_) state_ = std::make_unique<State>();
  state_->file.reset();
  state_->dos_name = std::string(dos_name);
  bool writable = access == Access::ReadWrite;
  detail::OpenedFile opened = detail::OpenExisting(dos_name, writable, links == Links::Follow);
  if (opened.error != DosError::None) return opened.error;
  state_->file = std::make_unique<detail::BufferedFile>(std::move(opened), std::string(dos_name), writable);
  state_->record_size = record_size == 0 ? 1 : record_size;
  state_->position = 0;
  return DosError::None;
}

DosError RecordFile::TryOpenIn(const HeldDirectory& dir, std::string_view leaf, std::size_t record_size) {
  std::string dos_name = dir.DosDir();
  dos_name.append(leaf);
  if (!dir.IsOpen()) return TryOpen(dos_name, record_size, Access::Read, Links::Refuse);
  if (!state_) state_ = std::make_unique<State>();
  state_->file.reset();
  state_->dos_name = dos_name;
  detail::OpenedFile opened = detail::OpenExistingAt(dir.Handle(), dir.HostDir(), std::string(leaf));
  if (opened.error != DosError::None) return opened.error;
  state_->file = std::make_unique<detail::BufferedFile>(std::move(opened), std::move(dos_name), false);
  state_->record_size = record_size == 0 ? 1 : record_size;
  state_->position = 0;
  return DosError::None;
}

DosError RecordFile::TryCreate(std::string_view dos_name, std::size_t record_size, Links links) {
  return TryCreateAs(dos_name, record_size, links == Links::Follow ? Creation::Truncate : Creation::TruncateNoLink);
}

DosError RecordFile::TryCreateAfresh(std::string_view dos_name, std::size_t record_size) {
  return TryCreateAs(dos_name, record_size, Creation::Afresh);
}

DosError RecordFile::TryCreateAs(std::string_view dos_name, std::size_t record_size, Creation how) {
  if (!state_) state_ = std::make_unique<State>();
  state_->file.reset();
  state_->dos_name = std::string(dos_name);
  detail::OpenedFile opened = how == Creation::Afresh ? detail::CreateAfresh(dos_name)
                                                      : detail::CreateTruncated(dos_name, how == Creation::Truncate);
  if (opened.error != DosError::None) return opened.error;
  state_->file = std::make_unique<detail::BufferedFile>(std::move(opened), std::string(dos_name), true);
  state_->record_size = record_size == 0 ? 1 : record_size;
  state_->position = 0;
  return DosError::None;
}

void RecordFile::Open(std::string_view dos_name, std::size_t record_size, Access access, Links links) {
  DosError error = TryOpen(dos_name, record_size, access, links);
  if (error != DosError::None) Fail(error, "opening", dos_name);
}

void RecordFile::Create(std::string_view dos_name, std::size_t record_size, Links links) {
  DosError error = TryCreate(dos_name, record_size, links);
  if (error != DosError::None) Fail(error, "creating", dos_name);
}

bool RecordFile::IsOpen() const { return state_ && state_->file != nullptr; }

std::size_t RecordFile::RecordSize() const { return state_ ? state_->record_size : 1; }

std::int64_t RecordFile::SizeBytes() const { return IsOpen() ? state_->file->Size() : 0; }

std::int64_t RecordFile::Size() const { return SizeBytes() / static_cast<std::int64_t>(RecordSize()); }

std::int64_t RecordFile::Position() const {
  return state_ ? state_->position / static_cast<std::int64_t>(RecordSize()) : 0;
}

void RecordFile::Seek(std::int64_t record) {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "seeking", DosName());
  if (record < 0) Fail(DosError::DiskReadError, "seeking", DosName(), HostPath());
  state_->position = record * static_cast<std::int64_t>(state_->record_size);
}

void RecordFile::Read(std::span<std::uint8_t> records) {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "reading", DosName());
  std::size_t got = state_->file->ReadAt(state_->position, records);
  if (got < records.size()) Fail(DosError::DiskReadError, "reading", DosName(), HostPath());
  state_->position += static_cast<std::int64_t>(got);
}

std::size_t RecordFile::ReadSome(std::span<std::uint8_t> records) {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "reading", DosName());
  std::int64_t left = state_->file->Size() - state_->position;
  auto record_size = static_cast<std::int64_t>(state_->record_size);
  std::int64_t whole = left <= 0 ? 0 : left / record_size;
  std::int64_t wanted = static_cast<std::int64_t>(records.size()) / record_size;
  auto bytes = static_cast<std::size_t>(std::min(whole, wanted) * record_size);
  std::size_t got = state_->file->ReadAt(state_->position, records.first(bytes));
  if (got < bytes) Fail(DosError::DiskReadError, "reading", DosName(), HostPath());
  state_->position += static_cast<std::int64_t>(got);
  return got / state_->record_size;
}

void RecordFile::Write(std::span<const std::uint8_t> records) {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "writing", DosName());
  if (!state_->file->Writable()) Fail(DosError::AccessDenied, "writing", DosName(), HostPath());
  state_->file->WriteAt(state_->position, records);
  state_->position += static_cast<std::int64_t>(records.size());
}

DosError RecordFile::TryLockExclusive() {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "locking", DosName());
  // A rewrite that renames a new file over the name between our open and our
  // lock leaves us holding the old file; follow the name a few times.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!state_->file->TryLockExclusive()) return DosError::LockViolation;
    if (state_->file->StillAtPath()) return DosError::None;
    Access access = state_->file->Writable() ? Access::ReadWrite : Access::Read;
    std::string dos_name = state_->dos_name;
    std::size_t record_size = state_->record_size;
    std::int64_t position = state_->position;
    Close();
    Open(dos_name, record_size, access);
    state_->position = position;
  }
  return DosError::LockViolation;
}

void RecordFile::Flush() {
  if (IsOpen()) state_->file->Flush();
}

void RecordFile::Sync() {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "writing", DosName());
  state_->file->Sync();
}

void RecordFile::Close() {
  if (!IsOpen()) return;
  // Forget the file even when closing reports an error.
  std::unique_ptr<detail::BufferedFile> file = std::move(state_->file);
  file->Close();
}

const std::string& RecordFile::DosName() const { return state_ ? state_->dos_name : EmptyText(); }

const std::string& RecordFile::HostPath() const {
  return IsOpen() ? state_->file->HostPath() : EmptyText();
}

}  // namespace dos
