#include "mail/toss_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "mail/text.h"

namespace mail {

namespace {

constexpr std::uint8_t Nul = 0x00;
constexpr std::uint8_t KludgeMark = 0x01;
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t CtrlZ = 0x1A;
constexpr std::uint8_t SoftReturn = 141;
constexpr std::string_view SeenBy = "SEEN-BY";
constexpr std::string_view UserNoteKeyword = "USERNOTE:";
constexpr std::string_view OriginPrefix = " * ORIGIN:";
constexpr std::uint8_t MaxControlColor = 9;
constexpr std::uint8_t NoColor = 0xFF;

// The colour code that goes in front of a tear or origin line, or NoColor.
// Only the BBS's own control codes (Ctrl-C and 0..9) go in: SCAN removes
// exactly those again, so no other control byte can leak to the network.
std::uint8_t TearOriginColor(std::string_view line, std::uint8_t tear_color,
                             std::uint8_t origin_color) {
  auto starts_with = [&](std::string_view upper_prefix) {
    if (line.size() < upper_prefix.size()) return false;
    for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
      char c = line[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != upper_prefix[i]) return false;
    }
    return true;
  };
  std::uint8_t color = NoColor;
  if (line == "---" || starts_with("--- ")) {
    color = tear_color;
  } else if (starts_with(OriginPrefix)) {
    color = origin_color;
  }
  return color > MaxControlColor ? NoColor : color;
}

// One pass over the text, a piece at a time; the state of the pending line
// between bytes.
class Converter {
 public:
  Converter(TossTextSource& source, const TossTextSettings& settings, TossLineSink& sink)
      : source_(source),
        sink_(sink),
        settings_(settings),
        wrap_width_(std::clamp<std::size_t>(settings.WrapWidth, MinimumWrap, 200)) {
    pending_.reserve(wrap_width_ + 1);
    for (unsigned c = 0; c < plain_.size(); ++c) plain_[c] = IsPlain(static_cast<std::uint8_t>(c));
  }

  std::string Run() {
    while (!AtEnd()) {
      if (pending_.size() >= SeenBy.size()) AppendRun();
      if (AtEnd()) break;
      const std::uint8_t c = piece_[at_++];
      if (c == Nul) break;
      Take(c);
    }
    if (!pending_.empty()) EndLine();
    return std::move(user_note_);
  }

 private:
  // True while a byte is left; fetches the next piece when this one is used.
  bool HaveByte() {
    while (at_ >= piece_.size()) {
      if (ended_) return false;
      piece_ = source_.NextPiece();
      at_ = 0;
      ended_ = piece_.empty();
    }
    return true;
  }

  // A Ctrl-Z at the read position ends the text as the end of the data does.
  bool AtEnd() { return !HaveByte() || piece_[at_] == CtrlZ; }

  void Take(std::uint8_t c) {
    if (c == LineFeed) return;
    if (line_start_ && c == KludgeMark) return ReadKludge();
    if (c == CarriageReturn) return EndLine();
    if (c == SoftReturn && settings_.SoftWrap141) {
      if (HaveByte()) ++at_;  // the byte after a soft return is dropped
      return EndLine();
    }
    Append(static_cast<char>(c));
  }

  // True for a byte that only extends the pending line (away from a line
  // start, where Ctrl-A is text too).
  bool IsPlain(std::uint8_t c) const {
    return c != Nul && c != LineFeed && c != CarriageReturn && c != CtrlZ &&
           !(c == SoftReturn && settings_.SoftWrap141);
  }

  // Appends a run of plain bytes of this piece at once while the line has
  // room. Past its seventh character a line can no longer become a SEEN-BY
  // line, and below the wrap width no wrap is due, so Append would do
  // nothing else.
  void AppendRun() {
    const std::uint8_t* const begin = piece_.data() + at_;
    const std::uint8_t* const end = begin + std::min(wrap_width_ - pending_.size(), piece_.size() - at_);
    const std::uint8_t* stop = begin;
    // Eight bytes at a time up to the word that holds a byte ending the
    // run, then byte by byte to that byte.
    for (std::uint64_t word; end - stop >= 8; stop += 8) {
      std::memcpy(&word, stop, sizeof word);
      if (HoldsStop(word)) break;
    }
    while (stop != end && plain_[*stop]) ++stop;
    const auto n = static_cast<std::size_t>(stop - begin);
    pending_.append(reinterpret_cast<const char*>(begin), n);
    at_ += n;
  }

  // True when one of the eight bytes of `word` is one that ends a run
  // (IsPlain false): a byte equal to c makes word ^ (c in every byte) hold
  // a zero byte, which the subtraction finds.
  bool HoldsStop(std::uint64_t word) const {
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    auto holds_zero = [](std::uint64_t v) { return ((v - Ones) & ~v & Highs) != 0; };
    return holds_zero(word) || holds_zero(word ^ (Ones * LineFeed)) || holds_zero(word ^ (Ones * CarriageReturn)) ||
           holds_zero(word ^ (Ones * CtrlZ)) || (settings_.SoftWrap141 && holds_zero(word ^ (Ones * SoftReturn)));
  }

  // Reads the rest of a line up to and including its carriage return; keeps
  // the first `limit` of its bytes other than carriage returns and line
  // feeds, when asked to.
  void SkipRestOfLine(std::string* kept = nullptr, std::size_t limit = 0) {
    while (!AtEnd()) {
      const std::uint8_t c = piece_[at_++];
      if (c == CarriageReturn) break;
      if (c != LineFeed && kept != nullptr && kept->size() < limit) kept->push_back(static_cast<char>(c));
    }
  }

  // Only a keyword of nine characters and the note after it can matter, so
  // a kludge line of any length costs no more than that.
  void ReadKludge() {
    std::string collected;
    SkipRestOfLine(&collected, UserNoteKeyword.size() + UserNoteWidth);
    const std::size_t colon = collected.find(':');
    if (colon != std::string::npos && UpperCase(collected.substr(0, colon + 1)) == UserNoteKeyword) {
      user_note_ = collected.substr(colon + 1, UserNoteWidth);
    }
    line_start_ = true;
  }

  void EndLine() {
    const std::uint8_t color = TearOriginColor(pending_, settings_.TearColor, settings_.OriginColor);
    if (color == NoColor) {
      sink_.AddLine(pending_);
    } else {
      std::string colored = {'\x03', static_cast<char>(color)};
      colored.append(pending_);
      sink_.AddLine(colored);
    }
    pending_.clear();
    line_start_ = true;
  }

  void Append(char c) {
    if (pending_.empty()) from_line_start_ = line_start_;
    pending_.push_back(c);
    if (from_line_start_ && pending_.size() == SeenBy.size() && UpperCase(pending_) == SeenBy) {
      SkipRestOfLine();
      pending_.clear();
      line_start_ = true;
      return;
    }
    if (pending_.size() > wrap_width_) Wrap();
    line_start_ = pending_.empty();
  }

  void Wrap() {
    const std::size_t blank = pending_.rfind(' ');
    if (blank != std::string::npos && blank + 1 >= MinimumWrap) {
      sink_.AddLine(std::string_view(pending_).substr(0, blank));
      pending_.erase(0, blank + 1);
    } else {
      sink_.AddLine(std::string_view(pending_).substr(0, MinimumWrap));
      pending_.erase(0, MinimumWrap);
    }
    // What is left of a wrapped line never starts a SEEN-BY line.
    from_line_start_ = false;
  }

  TossTextSource& source_;
  TossLineSink& sink_;
  const TossTextSettings& settings_;
  std::size_t wrap_width_;
  std::span<const std::uint8_t> piece_;
  std::size_t at_ = 0;
  bool ended_ = false;
  std::string pending_;
  bool line_start_ = true;
  bool from_line_start_ = true;
  std::string user_note_;
  std::array<bool, 256> plain_{};  // IsPlain of every byte value
};

// A text held whole, as one piece.
class WholeText : public TossTextSource {
 public:
  explicit WholeText(std::span<const std::uint8_t> text) : text_(text) {}
  std::span<const std::uint8_t> NextPiece() override { return std::exchange(text_, {}); }

 private:
  std::span<const std::uint8_t> text_;
};

class GatheredLines : public TossLineSink {
 public:
  void AddLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace

std::string ConvertTossText(TossTextSource& source, const TossTextSettings& settings,
                            TossLineSink& sink) {
  return Converter(source, settings, sink).Run();
}

TossText ConvertTossText(std::span<const std::uint8_t> text, const TossTextSettings& settings) {
  WholeText source(text);
  GatheredLines sink;
  TossText result;
  result.UserNote = ConvertTossText(source, settings, sink);
  result.Lines = std::move(sink.lines);
  return result;
}

std::string ColorTearOrigin(std::string_view line, std::uint8_t tear_color,
                            std::uint8_t origin_color) {
  const std::uint8_t color = TearOriginColor(line, tear_color, origin_color);
  if (color == NoColor) return std::string(line);
  std::string colored = {'\x03', static_cast<char>(color)};
  colored.append(line);
  return colored;
}

}  // namespace mail
