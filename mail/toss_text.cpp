#include "mail/toss_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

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

// True when the text, upper-cased, begins with `upper_prefix`.
bool StartsUpperCased(std::string_view text, std::string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper_prefix[i]) return false;
  }
  return true;
}

// The colour code that goes in front of a tear or origin line, or NoColor.
// Only the BBS's own control codes (Ctrl-C and 0..9) go in: SCAN removes
// exactly those again, so no other control byte can leak to the network.
std::uint8_t TearOriginColor(std::string_view line, std::uint8_t tear_color,
                             std::uint8_t origin_color) {
  std::uint8_t color = NoColor;
  if (line == "---" || StartsUpperCased(line, "--- ")) {
    color = tear_color;
  } else if (StartsUpperCased(line, OriginPrefix)) {
    color = origin_color;
  }
  return color > MaxControlColor ? NoColor : color;
}

// For each byte value, whether it only extends the pending line (away from
// a line start, where Ctrl-A is text too): all but NUL, line feed, carriage
// return, Ctrl-Z and, with SoftWrap141, byte 141.
constexpr std::array<bool, 256> PlainBytes(bool soft_wrap) {
  std::array<bool, 256> plain{};
  for (unsigned c = 0; c < plain.size(); ++c) {
    plain[c] = c != Nul && c != LineFeed && c != CarriageReturn && c != CtrlZ && !(soft_wrap && c == SoftReturn);
  }
  return plain;
}
constexpr std::array<bool, 256> PlainWithoutSoftWrap = PlainBytes(false);
constexpr std::array<bool, 256> PlainWithSoftWrap = PlainBytes(true);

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
  }

  std::string Run() {
    while (!AtEnd()) {
      // Ctrl-A at a line start begins a kludge line; every other plain
      // byte goes in with its run, and a whole line at once.
      if ((!pending_.empty() || piece_[at_] != KludgeMark) && AppendRun()) continue;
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

  // Appends the run of plain bytes at the read position, as far as this
  // piece goes and the line has room: below the wrap width no wrap is due,
  // so Append would do nothing else for them but find a SEEN-BY line when
  // the line reaches its seventh character, which is checked here too. A
  // run that is a whole line is taken as it stands: true then.
  bool AppendRun() {
    const std::uint8_t* const begin = piece_.data() + at_;
    const std::uint8_t* const piece_end = piece_.data() + piece_.size();
    const std::uint8_t* const end =
        RunEnd(begin, begin + std::min(wrap_width_ - pending_.size(), piece_.size() - at_), piece_end);
    if (pending_.empty() && end != piece_end && *end == CarriageReturn) {
      TakeWholeLine(begin, end);
      return true;
    }
    const auto n = static_cast<std::size_t>(end - begin);
    if (n == 0) return false;
    const std::size_t before = pending_.size();
    if (before == 0) from_line_start_ = true;
    pending_.append(reinterpret_cast<const char*>(begin), n);
    at_ += n;
    line_start_ = false;
    if (from_line_start_ && before < SeenBy.size() && pending_.size() >= SeenBy.size() &&
        StartsUpperCased(pending_, SeenBy)) {
      DropSeenBy();
    }
    return false;
  }

  // The first byte from `from` on that is not plain, or `end`. The piece is
  // read eight bytes at a time (past `end` while the piece goes on): a word
  // with no byte below 0x20, where all the bytes that end a run but 141
  // lie, nor with SoftWrap141 a 141, is passed whole; in another, its first
  // such byte is looked at, and the search goes on after it when it is
  // plain after all (Ctrl-C, a tab).
  const std::uint8_t* RunEnd(const std::uint8_t* from, const std::uint8_t* end, const std::uint8_t* piece_end) const {
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    // The high bit of each byte below `limit` (limit <= 0x80); the lowest
    // bit set always marks such a byte, higher ones may be wrong.
    auto below = [](std::uint64_t v, std::uint8_t limit) { return (v - Ones * limit) & ~v & Highs; };
    const bool soft = settings_.SoftWrap141;
    while (from < end && piece_end - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, sizeof word);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      const std::uint64_t marks = below(word, 0x20) | (soft ? below(word ^ (Ones * SoftReturn), 1) : 0);
      if (marks == 0) {
        from += 8;
        continue;
      }
      const std::uint8_t* const marked = from + std::countr_zero(marks) / 8;
      if (!plain_[*marked]) return std::min(marked, end);
      from = marked + 1;
    }
    while (from < end && plain_[*from]) ++from;
    return std::min(from, end);
  }

  // The pending line is a SEEN-BY line: it goes, with the rest of it.
  void DropSeenBy() {
    SkipRestOfLine();
    pending_.clear();
    line_start_ = true;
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
    if (colon + 1 == UserNoteKeyword.size() && StartsUpperCased(collected, UserNoteKeyword)) {
      user_note_ = collected.substr(colon + 1, UserNoteWidth);
    }
    line_start_ = true;
  }

  void EndLine() {
    StoreLine(pending_);
    pending_.clear();
    line_start_ = true;
  }

  // A line ended by its carriage return, tear and origin lines coloured.
  void StoreLine(std::string_view line) {
    const std::uint8_t color = TearOriginColor(line, settings_.TearColor, settings_.OriginColor);
    if (color == NoColor) return sink_.AddLine(line);
    colored_.assign({'\x03', static_cast<char>(color)});
    colored_.append(line);
    sink_.AddLine(colored_);
  }

  // A whole line at a line start, up to its carriage return in this piece
  // and no longer than the wrap width: it is stored (or dropped as a
  // SEEN-BY line) straight from the piece, as the bytes one by one would.
  void TakeWholeLine(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::string_view line(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    at_ += line.size() + 1;
    if (!StartsUpperCased(line, SeenBy)) StoreLine(line);
  }

  void Append(char c) {
    if (pending_.empty()) from_line_start_ = line_start_;
    pending_.push_back(c);
    if (from_line_start_ && pending_.size() == SeenBy.size() && StartsUpperCased(pending_, SeenBy)) {
      return DropSeenBy();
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
  std::string colored_;  // a tear or origin line with its colour code
  const std::array<bool, 256>& plain_ = settings_.SoftWrap141 ? PlainWithSoftWrap : PlainWithoutSoftWrap;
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
