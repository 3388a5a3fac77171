#include "mail/toss_text.h"

#include <algorithm>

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

// One pass over the text; the state of the pending line between bytes.
class Converter {
 public:
  Converter(std::span<const std::uint8_t> text, const TossTextSettings& settings)
      : text_(text),
        settings_(settings),
        wrap_width_(std::clamp<std::size_t>(settings.WrapWidth, MinimumWrap, 200)) {
    pending_.reserve(wrap_width_ + 1);
  }

  TossText Run() {
    while (!AtEnd()) {
      if (pending_.size() >= SeenBy.size()) AppendRun();
      if (AtEnd()) break;
      const std::uint8_t c = text_[at_++];
      if (c == Nul) break;
      Take(c);
    }
    if (!pending_.empty()) EndLine();
    return std::move(result_);
  }

 private:
  // A Ctrl-Z at the read position ends the text as the end of the data does.
  bool AtEnd() const { return at_ >= text_.size() || text_[at_] == CtrlZ; }

  void Take(std::uint8_t c) {
    if (c == LineFeed) return;
    if (line_start_ && c == KludgeMark) return ReadKludge();
    if (c == CarriageReturn) return EndLine();
    if (c == SoftReturn && settings_.SoftWrap141) {
      if (at_ < text_.size()) ++at_;  // the byte after a soft return is dropped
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

  // Appends a run of plain bytes at once while the line has room. Past its
  // seventh character a line can no longer become a SEEN-BY line, and below
  // the wrap width no wrap is due, so Append would do nothing else.
  void AppendRun() {
    const std::size_t room = wrap_width_ - pending_.size();
    std::size_t n = 0;
    while (n < room && at_ + n < text_.size() && IsPlain(text_[at_ + n])) ++n;
    pending_.append(reinterpret_cast<const char*>(text_.data() + at_), n);
    at_ += n;
  }

  // The rest of a line up to and including its carriage return, without
  // carriage returns and line feeds.
  std::string RestOfLine() {
    std::string collected;
    while (!AtEnd()) {
      const std::uint8_t c = text_[at_++];
      if (c == CarriageReturn) break;
      if (c != LineFeed) collected.push_back(static_cast<char>(c));
    }
    return collected;
  }

  void ReadKludge() {
    const std::string collected = RestOfLine();
    const std::size_t colon = collected.find(':');
    if (colon != std::string::npos && UpperCase(collected.substr(0, colon + 1)) == UserNoteKeyword) {
      result_.UserNote = collected.substr(colon + 1, UserNoteWidth);
    }
    line_start_ = true;
  }

  void EndLine() {
    result_.Lines.push_back(
        ColorTearOrigin(pending_, settings_.TearColor, settings_.OriginColor));
    pending_.clear();
    line_start_ = true;
  }

  void Append(char c) {
    if (pending_.empty()) from_line_start_ = line_start_;
    pending_.push_back(c);
    if (from_line_start_ && pending_.size() == SeenBy.size() && UpperCase(pending_) == SeenBy) {
      RestOfLine();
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
      result_.Lines.push_back(pending_.substr(0, blank));
      pending_.erase(0, blank + 1);
    } else {
      result_.Lines.push_back(pending_.substr(0, MinimumWrap));
      pending_.erase(0, MinimumWrap);
    }
    // What is left of a wrapped line never starts a SEEN-BY line.
    from_line_start_ = false;
  }

  std::span<const std::uint8_t> text_;
  const TossTextSettings& settings_;
  std::size_t wrap_width_;
  std::size_t at_ = 0;
  std::string pending_;
  bool line_start_ = true;
  bool from_line_start_ = true;
  TossText result_;
};

}  // namespace

TossText ConvertTossText(std::span<const std::uint8_t> text, const TossTextSettings& settings) {
  return Converter(text, settings).Run();
}

std::string ColorTearOrigin(std::string_view line, std::uint8_t tear_color,
                            std::uint8_t origin_color) {
  // Only the first ten characters can decide, so only they are upper-cased.
  const std::string upper = UpperCase(line.substr(0, OriginPrefix.size()));
  std::uint8_t color = NoColor;
  if (line == "---" || upper.starts_with("--- ")) {
    color = tear_color;
  } else if (upper.starts_with(OriginPrefix)) {
    color = origin_color;
  }
  // Only the BBS's own control codes (Ctrl-C and 0..9) go in: SCAN removes
  // exactly those again, so no other control byte can leak to the network.
  if (color > MaxControlColor) return std::string(line);
  std::string colored = {'\x03', static_cast<char>(color)};
  colored.append(line);
  return colored;
}

}  // namespace mail
