// The three key sources: a script, a redirected input, a raw terminal.
#include <deque>
#include <string>

#include "console/cp437.h"
#include "console/host_terminal.h"
#include "console/keyboard.h"

namespace console {

namespace {

// A lone ESC is told from the start of a sequence by this gap.
constexpr int EscapeGapMs = 40;

// Keys from a fixed text; then the input has ended.
class Scripted : public KeySource {
 public:
  explicit Scripted(std::string keys) : keys_(std::move(keys)) {}
  std::optional<std::uint8_t> Poll() override { return Wait(); }
  std::optional<std::uint8_t> Wait() override {
    while (next_ < keys_.size()) {
      if (auto key = folder_.Take(static_cast<std::uint8_t>(keys_[next_++]))) return key;
    }
    return std::nullopt;
  }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  LineEndFolder folder_;
};

// The bytes of a file or pipe on standard input are the keys.
class Stream : public KeySource {
 public:
  explicit Stream(int fd) : fd_(fd) {}
  std::optional<std::uint8_t> Poll() override { return Next(0); }
  std::optional<std::uint8_t> Wait() override { return Next(-1); }

 private:
  std::optional<std::uint8_t> Next(int timeout_ms) {
    while (!ended_) {
      const host::ReadResult got = host::ReadByte(fd_, timeout_ms);
      if (got.status == host::ReadStatus::Timeout) return std::nullopt;
      if (got.status == host::ReadStatus::Ended) {
        ended_ = true;
        break;
      }
      if (auto key = folder_.Take(got.byte)) return key;
    }
    return std::nullopt;
  }

  int fd_;
  bool ended_ = false;
  LineEndFolder folder_;
};

// A terminal in raw mode: escape sequences become extended keys.
class Terminal : public KeySource {
 public:
  Terminal(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}
  std::optional<std::uint8_t> Poll() override { return Next(0); }
  std::optional<std::uint8_t> Wait() override { return Next(-1); }

 private:
  std::optional<std::uint8_t> Next(int timeout_ms) {
    while (queue_.empty() && !ended_) {
      const host::ReadResult got = host::ReadByte(fd_, timeout_ms);
      if (got.status == host::ReadStatus::Timeout) return std::nullopt;
      if (got.status == host::ReadStatus::Ended) {
        ended_ = true;
      } else {
        Take(got.byte);
      }
    }
    if (queue_.empty()) return std::nullopt;
    const std::uint8_t key = queue_.front();
    queue_.pop_front();
    return key;
  }

  void Take(std::uint8_t byte) {
    if (byte == 0x1B) {
      TakeEscape();
    } else if (utf8_ && byte >= 0x80) {
      TakeUtf8(byte);
    } else {
      queue_.push_back(byte == 0x7F ? 8 : byte);
    }
  }

  // A typed non-ASCII character: its CP437 byte.
  void TakeUtf8(std::uint8_t lead) {
    const std::size_t length = Utf8SequenceLength(lead);
    if (length == 0) return;
    std::string sequence(1, static_cast<char>(lead));
    while (sequence.size() < length) {
      const host::ReadResult more = host::ReadByte(fd_, EscapeGapMs);
      if (more.status != host::ReadStatus::Byte) return;
      sequence += static_cast<char>(more.byte);
    }
    const std::optional<char32_t> code = DecodeUtf8(sequence);
    if (!code) return;
    queue_.push_back(UnicodeToCp437(*code).value_or('?'));
  }

  void TakeEscape() {
    std::string input(1, '\x1b');
    for (;;) {
      const EscapeParse parse = ParseEscape(input);
      if (parse.status == EscapeParse::Status::Complete) {
        queue_.insert(queue_.end(), parse.keys.begin(), parse.keys.end());
        for (std::size_t i = parse.consumed; i < input.size(); ++i) Take(static_cast<std::uint8_t>(input[i]));
        return;
      }
      const host::ReadResult more = host::ReadByte(fd_, EscapeGapMs);
      if (more.status != host::ReadStatus::Byte) {
        queue_.push_back(27);  // Esc alone; anything read after it is dropped
        return;
      }
      input += static_cast<char>(more.byte);
    }
  }

  int fd_;
  bool utf8_;
  bool ended_ = false;
  std::deque<std::uint8_t> queue_;
};

}  // namespace

std::unique_ptr<KeySource> ScriptedKeys(std::string keys) { return std::make_unique<Scripted>(std::move(keys)); }
std::unique_ptr<KeySource> StreamKeys(int fd) { return std::make_unique<Stream>(fd); }
std::unique_ptr<KeySource> TerminalKeys(int fd, bool utf8) { return std::make_unique<Terminal>(fd, utf8); }

std::size_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> DecodeUtf8(std::string_view bytes) {
  if (bytes.empty() || Utf8SequenceLength(static_cast<std::uint8_t>(bytes[0])) != bytes.size()) return std::nullopt;
  static constexpr std::uint8_t LeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<std::uint8_t>(bytes[0]) & LeadMask[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte & 0x3F);
  }
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Smallest[bytes.size()] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

}  // namespace console
