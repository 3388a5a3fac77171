#include "board/exchange_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <ctime>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "records/codec.h"

namespace board {

namespace {

constexpr std::array<std::uint8_t, 4> Magic = {'Q', 'D', 'U', 'P'};
constexpr std::size_t HeadSize = 12;
constexpr std::size_t EntrySize = 28;
constexpr std::size_t HeaderSize = 190;  // of a stored message file
constexpr std::size_t PieceSize = 64 * 1024;
constexpr std::string_view MsgIdKludge = "\x01MSGID:";
constexpr std::size_t MaxKludge = 255;

// A 64-bit hash of a byte stream, fed piece by piece, taken a word of 8
// bytes at a time (with the stream's length at the end): not for secrets,
// only to tell messages apart.
class Hash {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    length_ += bytes.size();
    std::size_t at = 0;
    if (held_ != 0) {
      while (held_ < 8 && at < bytes.size()) carry_[held_++] = bytes[at++];
      if (held_ < 8) return;
      Mix(Word(carry_.data()));
      held_ = 0;
    }
    for (; at + 8 <= bytes.size(); at += 8) Mix(Word(bytes.data() + at));
    while (at < bytes.size()) carry_[held_++] = bytes[at++];
  }
  std::uint64_t Value() const {
    Hash last = *this;
    std::array<std::uint8_t, 8> tail{};
    std::copy(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(held_), tail.begin());
    last.Mix(Word(tail.data()));
    last.Mix(length_);
    std::uint64_t h = last.value_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
  }

 private:
  // Eight bytes as a little-endian word, whatever the host's order.
  static std::uint64_t Word(const std::uint8_t* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
  void Mix(std::uint64_t word) {
    value_ = (value_ ^ word) * 0x9E3779B97F4A7C15ULL;
    value_ = (value_ << 31) | (value_ >> 33);
  }

  std::uint64_t value_ = 0xCBF29CE484222325ULL;
  std::array<std::uint8_t, 8> carry_{};
  std::size_t held_ = 0;
  std::uint64_t length_ = 0;
};

std::uint64_t HashOf(std::string_view text) {
  Hash hash;
  hash.Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  const std::uint64_t value = hash.Value();
  return value == 0 ? 1 : value;
}

// Finds the MSGID kludge line of the text after the header: a line that
// starts with Ctrl-A and MSGID: (any case), up to its carriage return. The
// first such line counts; a NUL byte ends the text. The rest of a line that
// is no such kludge is skipped with a search for its end.
class MessageIdFinder {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    const char* at = reinterpret_cast<const char*>(bytes.data());
    const char* const end = at + bytes.size();
    while (at < end && state_ != State::Done) {
      if (state_ == State::Skipping) {
        at = SkipLine(at, end);
        continue;
      }
      Step(*at++);
    }
  }
  std::uint64_t Value() const { return state_ == State::Value ? HashOf(Trimmed()) : found_; }

 private:
  enum class State { LineStart, Matching, Value, Skipping, Done };

  // Past the next carriage return (a line start then) or NUL (the end).
  const char* SkipLine(const char* at, const char* end) {
    const auto* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
    const char* line_end = cr == nullptr ? end : cr;
    if (std::memchr(at, '\0', static_cast<std::size_t>(line_end - at)) != nullptr) {
      state_ = State::Done;
      return end;
    }
    if (cr == nullptr) return end;
    state_ = State::LineStart;
    matched_ = 0;
    return cr + 1;
  }

  std::string Trimmed() const {
    const std::size_t begin = value_.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return value_.substr(begin, value_.find_last_not_of(' ') - begin + 1);
  }

  void Step(char c) {
    if (c == '\0' || (c == '\r' && state_ == State::Value)) {
      if (state_ == State::Value) found_ = HashOf(Trimmed());
      state_ = State::Done;
      return;
    }
    if (c == '\r') {
      state_ = State::LineStart;
      matched_ = 0;
      return;
    }
    if (state_ == State::Value) {
      if (c != '\n' && value_.size() < MaxKludge) value_.push_back(c);
      return;
    }
    if (c == '\n' && state_ == State::LineStart) return;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != MsgIdKludge[matched_]) {
      state_ = State::Skipping;
      return;
    }
    ++matched_;
    state_ = matched_ == MsgIdKludge.size() ? State::Value : State::Matching;
  }

  State state_ = State::LineStart;
  std::size_t matched_ = 0;
  std::string value_;
  std::uint64_t found_ = 0;
};

// Feeds the bytes of a stored message file to the hash and, after its
// header, to the MSGID finder.
class IdentityBuilder {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    hash_.Add(bytes);
    if (seen_ + bytes.size() > HeaderSize) {
      const std::size_t skip = seen_ >= HeaderSize ? 0 : HeaderSize - static_cast<std::size_t>(seen_);
      finder_.Add(bytes.subspan(skip));
    }
    seen_ += bytes.size();
  }
  MessageIdentity Identity() const { return {hash_.Value(), finder_.Value()}; }

 private:
  Hash hash_;
  MessageIdFinder finder_;
  std::uint64_t seen_ = 0;
};

std::uint32_t Now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(records::GetI32(bytes, at));
}

void PutU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  records::PutI32(bytes, at, static_cast<std::int32_t>(value));
}

std::uint64_t GetU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint64_t{GetU32(bytes, at)} | (std::uint64_t{GetU32(bytes, at + 4)} << 32);
}

void PutU64(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t value) {
  PutU32(bytes, at, static_cast<std::uint32_t>(value));
  PutU32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace

struct IdentityHasher::State {
  IdentityBuilder builder;
};

IdentityHasher::IdentityHasher() : state_(std::make_unique<State>()) {}
IdentityHasher::~IdentityHasher() = default;
void IdentityHasher::Add(std::span<const std::uint8_t> bytes) { state_->builder.Add(bytes); }
MessageIdentity IdentityHasher::Identity() const { return state_->builder.Identity(); }

MessageIdentity IdentityOf(std::span<const std::uint8_t> bytes) {
  IdentityBuilder builder;
  builder.Add(bytes);
  return builder.Identity();
}

MessageIdentity IdentityOfFile(std::string_view dos_name) {
  dos::RecordFile file;
  file.Open(dos_name, 1, dos::Access::Read, dos::Links::Refuse);
  IdentityBuilder builder;
  std::vector<std::uint8_t> piece(PieceSize);
  for (std::size_t got; (got = file.ReadSome(piece)) != 0;) builder.Add(std::span(piece).first(got));
  file.Close();
  return builder.Identity();
}

ExchangeRecord ExchangeRecord::Load(std::string_view message_path, std::string_view base_name) {
  ExchangeRecord record;
  record.name_ = std::string(message_path) + UpperCase(base_name) + ".DUP";
  record.covers_from_ = Now();
  dos::RecordFile file;
  if (file.TryOpen(record.name_, 1, dos::Access::Read, dos::Links::Refuse) != dos::DosError::None) return record;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.SizeBytes()));
  if (!bytes.empty()) file.Read(bytes);
  file.Close();
  if (bytes.size() < HeadSize || !std::equal(Magic.begin(), Magic.end(), bytes.begin())) return record;
  const std::size_t count = (bytes.size() - HeadSize) / EntrySize;
  record.covers_from_ = GetU32(bytes, 4);
  record.confirmed_ = std::min<std::size_t>(GetU32(bytes, 8), count);
  record.entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = HeadSize + i * EntrySize;
    const Place where{static_cast<std::int32_t>(GetU32(bytes, at + 20)), static_cast<std::int32_t>(GetU32(bytes, at + 24))};
    record.entries_.push_back({{GetU64(bytes, at), GetU64(bytes, at + 8)}, GetU32(bytes, at + 16), where});
  }
  record.loaded_ = record.entries_.size();
  record.Index();
  return record;
}

void ExchangeRecord::Index() {
  contents_.Clear();
  message_ids_.Clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    contents_.Set(entries_[i].Identity.Content, i);
    if (entries_[i].Identity.MessageId != 0) message_ids_.Set(entries_[i].Identity.MessageId, i);
  }
}

const ExchangeRecord::Entry* ExchangeRecord::Find(const MessageIdentity& identity) const {
  const std::optional<std::size_t> content = contents_.Find(identity.Content);
  const std::optional<std::size_t> id =
      identity.MessageId == 0 ? std::nullopt : message_ids_.Find(identity.MessageId);
  if (!content && !id) return nullptr;
  return &entries_[std::max(content.value_or(0), id.value_or(0))];
}

bool ExchangeRecord::Knows(const MessageIdentity& identity) const { return Find(identity) != nullptr; }

ExchangeRecord::Seen ExchangeRecord::Lookup(const MessageIdentity& identity) const {
  const Entry* entry = Find(identity);
  if (entry == nullptr) return {};
  const auto at = static_cast<std::size_t>(entry - entries_.data());
  if (entry->Where.Record < 0 || at < confirmed_) return {true, at >= loaded_, {}};
  return {true, at >= loaded_, entry->Where};
}

std::optional<std::uint16_t> ExchangeRecord::WrittenAs(const MessageIdentity& identity) const {
  const Entry* entry = Find(identity);
  if (entry == nullptr || entry->Where.Record >= 0 || entry->Where.TextOffset <= 0 ||
      entry->Where.TextOffset > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(entry->Where.TextOffset);
}

std::optional<std::int64_t> ExchangeRecord::NewestAdded() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.back().Added;
}

std::array<std::uint8_t, EntrySize> EncodeEntry(const MessageIdentity& identity, std::uint32_t added,
                                                ExchangeRecord::Place where) {
  std::array<std::uint8_t, EntrySize> bytes{};
  PutU64(bytes, 0, identity.Content);
  PutU64(bytes, 8, identity.MessageId);
  PutU32(bytes, 16, added);
  PutU32(bytes, 20, static_cast<std::uint32_t>(where.Record));
  PutU32(bytes, 24, static_cast<std::uint32_t>(where.TextOffset));
  return bytes;
}

void ExchangeRecord::Add(const MessageIdentity& identity, Place place) {
  const std::uint32_t added = Now();
  entries_.push_back({identity, added, place});
  contents_.Set(identity.Content, entries_.size() - 1);
  if (identity.MessageId != 0) message_ids_.Set(identity.MessageId, entries_.size() - 1);
  if (place.Record < 0 && confirmed_ == entries_.size() - 1) confirmed_ = entries_.size();
  if (!file_.IsOpen()) {
    if (entries_.size() == 1) return WriteWhole();
    file_.Open(name_, 1, dos::Access::ReadWrite, dos::Links::Refuse);
  }
  file_.Seek(static_cast<std::int64_t>(HeadSize + (entries_.size() - 1) * EntrySize));
  file_.Write(EncodeEntry(identity, added, place));
  if (++unflushed_ == FlushEvery) Flush();
}

void ExchangeRecord::AddWritten(const MessageIdentity& identity, std::uint16_t number) {
  Add(identity, {-1, number});
}

void ExchangeRecord::Confirm() {
  if (confirmed_ == entries_.size() || !file_.IsOpen()) return;
  confirmed_ = entries_.size();
  std::array<std::uint8_t, 4> count{};
  PutU32(count, 0, static_cast<std::uint32_t>(confirmed_));
  file_.Seek(8);
  file_.Write(count);
  file_.Flush();
}

void ExchangeRecord::Flush() {
  if (file_.IsOpen()) file_.Flush();
  unflushed_ = 0;
}

void ExchangeRecord::Sync() {
  if (file_.IsOpen()) file_.Sync();
  unflushed_ = 0;
}

bool ExchangeRecord::AnswersFor(std::string_view dir, const std::vector<MessageFile>& files) const {
  for (const MessageFile& file : files) {
    if (file.Number == 0 || file.Kind != dos::EntryKind::File) continue;
    if (entries_.empty()) return false;
    try {
      if (!AnswersFor(file, IdentityOfFile(std::string(dir) + file.Name))) return false;
    } catch (const dos::RuntimeError&) {
    }
  }
  return true;
}

void ExchangeRecord::Close() {
  constexpr std::size_t Slack = Capacity / 10;
  if (entries_.size() > Capacity + Slack) {
    if (file_.IsOpen()) file_.Close();
    const std::size_t dropped = entries_.size() - Capacity;
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(dropped));
    confirmed_ = confirmed_ > dropped ? confirmed_ - dropped : 0;
    loaded_ = loaded_ > dropped ? loaded_ - dropped : 0;
    // What dropped out can no longer be answered for.
    covers_from_ = std::max<std::int64_t>(covers_from_, entries_.front().Added);
    Index();
    WriteWhole();
  }
  if (file_.IsOpen()) file_.Close();
}

void ExchangeRecord::WriteWhole() {
  std::vector<std::uint8_t> bytes(HeadSize + entries_.size() * EntrySize);
  std::copy(Magic.begin(), Magic.end(), bytes.begin());
  PutU32(bytes, 4, static_cast<std::uint32_t>(covers_from_));
  PutU32(bytes, 8, static_cast<std::uint32_t>(confirmed_));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto entry = EncodeEntry(entries_[i].Identity, entries_[i].Added, entries_[i].Where);
    std::copy(entry.begin(), entry.end(), bytes.begin() + static_cast<std::ptrdiff_t>(HeadSize + i * EntrySize));
  }
  const std::string work = name_.substr(0, name_.size() - 1) + "$";
  (void)dos::TryDelete(work);
  try {
    dos::RecordFile file;
    file.Create(work, 1, dos::Links::Refuse);
    file.Write(bytes);
    file.Sync();
    file.Close();
    dos::Replace(work, name_);
  } catch (const dos::RuntimeError& e) {
    (void)dos::TryDelete(work);
    dos::Fail(e.Error(), e.Operation(), name_);
  }
  file_.Open(name_, 1, dos::Access::ReadWrite, dos::Links::Refuse);
}

bool ExchangeRecord::AnswersFor(const MessageFile& file, const MessageIdentity& identity) const {
  return !entries_.empty() && (file.Modified >= covers_from_ || Knows(identity));
}

}  // namespace board
