// Where keys come from: a script (tests), the bytes of a redirected
// standard input, or a terminal in raw mode whose escape sequences become
// the PC's extended keys (0, then the scan code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Scan codes of the PC's extended keys.
namespace scan {
constexpr std::uint8_t F1 = 59, F10 = 68, F11 = 133, F12 = 134;
constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77;
constexpr std::uint8_t End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83;
}  // namespace scan

// The result of reading terminal input that starts with ESC.
struct EscapeParse {
  enum class Status { Complete, Incomplete };
  Status status = Status::Incomplete;
  std::vector<std::uint8_t> keys;  // the PC keys, possibly none (unknown sequence)
  std::size_t consumed = 0;        // bytes of input used
};
EscapeParse ParseEscape(std::string_view input);

// Folds line ends of plain input: '\r', '\n' and a "\r\n" pair are each one
// Enter (13).
class LineEndFolder {
 public:
  std::optional<std::uint8_t> Take(std::uint8_t byte);

 private:
  bool after_cr_ = false;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key if one is waiting, without waiting.
  virtual std::optional<std::uint8_t> Poll() = 0;
  // Waits for the next key; nullopt when the input has ended.
  virtual std::optional<std::uint8_t> Wait() = 0;
};

std::unique_ptr<KeySource> ScriptedKeys(std::string keys);
std::unique_ptr<KeySource> StreamKeys(int fd);
// utf8: the terminal sends UTF-8, whose characters become CP437 keys
// ('?' for a character CP437 does not have).
std::unique_ptr<KeySource> TerminalKeys(int fd, bool utf8 = true);

// The code point of a complete UTF-8 sequence, nullopt when it is invalid.
std::optional<char32_t> DecodeUtf8(std::string_view bytes);
// The length of the UTF-8 sequence that starts with `lead`; 0 when `lead`
// cannot start one.
std::size_t Utf8SequenceLength(std::uint8_t lead);

}  // namespace console
