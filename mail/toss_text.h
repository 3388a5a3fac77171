// The text conversion of tossing: the bytes after a stored message header
// become the board's text lines (kludge and SEEN-BY lines dropped, lines
// re-wrapped, tear and origin lines coloured) and the message's user note.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct TossTextSettings {
  std::uint8_t WrapWidth = 79;  // 20..200; other values are brought into range
  bool SoftWrap141 = false;     // byte 141 ends a line and swallows the next byte
  std::uint8_t TearColor = 0;
  std::uint8_t OriginColor = 0;
};

struct TossText {
  std::vector<std::string> Lines;
  std::string UserNote;  // at most 25 characters; empty when none came
};

// Lines shorter than this are never the result of a wrap at a blank.
constexpr std::size_t MinimumWrap = 20;
constexpr std::size_t UserNoteWidth = 25;

// Where the text comes from: its bytes in pieces, in order, so that a
// message of any size is converted in a fixed amount of memory. An empty
// piece ends the text.
class TossTextSource {
 public:
  virtual ~TossTextSource() = default;
  virtual std::span<const std::uint8_t> NextPiece() = 0;
};

// Where the converted lines go, one at a time, as they are complete.
class TossLineSink {
 public:
  virtual ~TossLineSink() = default;
  virtual void AddLine(std::string_view line) = 0;
};

// Converts the message text from the source into the sink's lines and
// returns the user note. A last line that the text ends without a carriage
// return (end of data, NUL or Ctrl-Z) is kept as a line too. No more than
// one line and a few bytes of a kludge line are held at any time.
std::string ConvertTossText(TossTextSource& source, const TossTextSettings& settings,
                            TossLineSink& sink);

// The same over a text held whole, with the lines gathered.
TossText ConvertTossText(std::span<const std::uint8_t> text, const TossTextSettings& settings);

// Puts Ctrl-C and the tear colour in front of a tear line ("---" or "--- ..."),
// Ctrl-C and the origin colour in front of an origin line (" * Origin:...",
// any case); returns other lines unchanged, and tear and origin lines too
// when their colour is not one of the BBS's control codes 0..9.
std::string ColorTearOrigin(std::string_view line, std::uint8_t tear_color,
                            std::uint8_t origin_color);

}  // namespace mail
