// Text files: CR LF written; CR LF, CR or LF end a line when read.
#include <memory>
#include <optional>
#include <vector>

#include "dos/buffered_file.h"
#include "dos/file.h"

namespace dos {
namespace {

constexpr std::size_t MaxLineLength = 255;
constexpr std::size_t ChunkSize = 4096;

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

struct TextFile::State {
  std::unique_ptr<detail::BufferedFile> file;
  bool reading = false;
  std::string dos_name;
  std::int64_t offset = 0;  // of the next byte to fetch or write
  std::vector<std::uint8_t> chunk;
  std::size_t chunk_position = 0;

  std::optional<std::uint8_t> Peek() {
    if (chunk_position == chunk.size()) {
      chunk.resize(ChunkSize);
      std::size_t got = file->ReadAt(offset, chunk);
      chunk.resize(got);
      chunk_position = 0;
      offset += static_cast<std::int64_t>(got);
      if (got == 0) return std::nullopt;
    }
    return chunk[chunk_position];
  }
  std::optional<std::uint8_t> Next() {
    std::optional<std::uint8_t> byte = Peek();
    if (byte) ++chunk_position;
    return byte;
  }
};

TextFile::TextFile() : state_(std::make_unique<State>()) {}
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

DosError TextFile::TryOpenRead(std::string_view dos_name) {
  state_ = std::make_unique<State>();
  state_->dos_name = std::string(dos_name);
  detail::OpenedFile opened = detail::OpenExisting(dos_name, false);
  if (opened.error != DosError::None) return opened.error;
  state_->file = std::make_unique<detail::BufferedFile>(std::move(opened), std::string(dos_name), false);
  state_->reading = true;
  return DosError::None;
}

DosError TextFile::TryCreate(std::string_view dos_name) { return TryCreateAs(dos_name, false); }

DosError TextFile::TryCreateAfresh(std::string_view dos_name) { return TryCreateAs(dos_name, true); }

DosError TextFile::TryCreateAs(std::string_view dos_name, bool afresh) {
  state_ = std::make_unique<State>();
  state_->dos_name = std::string(dos_name);
  detail::OpenedFile opened = afresh ? detail::CreateAfresh(dos_name) : detail::CreateTruncated(dos_name);
  if (opened.error != DosError::None) return opened.error;
  state_->file = std::make_unique<detail::BufferedFile>(std::move(opened), std::string(dos_name), true);
  return DosError::None;
}

void TextFile::OpenRead(std::string_view dos_name) {
  DosError error = TryOpenRead(dos_name);
  if (error != DosError::None) Fail(error, "opening", dos_name);
}

void TextFile::Create(std::string_view dos_name) {
  DosError error = TryCreate(dos_name);
  if (error != DosError::None) Fail(error, "creating", dos_name);
}

bool TextFile::IsOpen() const { return state_ && state_->file != nullptr; }

bool TextFile::Eof() {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "reading", DosName());
  if (!state_->reading) return true;
  return !state_->Peek().has_value();
}

std::string TextFile::ReadLine() {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "reading", DosName());
  if (!state_->reading) Fail(DosError::FileNotOpenForInput, "reading", DosName(), HostPath());
  std::string line;
  while (std::optional<std::uint8_t> byte = state_->Next()) {
    if (*byte == '\n') break;
    if (*byte == '\r') {
      if (state_->Peek() == std::optional<std::uint8_t>('\n')) state_->Next();
      break;
    }
    if (line.size() < MaxLineLength) line += static_cast<char>(*byte);
  }
  return line;
}

void TextFile::Write(std::string_view text) {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "writing", DosName());
  if (state_->reading) Fail(DosError::FileNotOpenForOutput, "writing", DosName(), HostPath());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  state_->file->WriteAt(state_->offset, std::span<const std::uint8_t>(bytes, text.size()));
  state_->offset += static_cast<std::int64_t>(text.size());
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (IsOpen()) state_->file->Flush();
}

void TextFile::Sync() {
  if (!IsOpen()) Fail(DosError::FileNotOpen, "writing", DosName());
  state_->file->Sync();
}

void TextFile::Close() {
  if (!IsOpen()) return;
  std::unique_ptr<detail::BufferedFile> file = std::move(state_->file);
  file->Close();
}

const std::string& TextFile::DosName() const { return state_ ? state_->dos_name : EmptyText(); }

const std::string& TextFile::HostPath() const { return IsOpen() ? state_->file->HostPath() : EmptyText(); }

}  // namespace dos
