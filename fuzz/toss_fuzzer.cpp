// Fuzz target: a stored message file as tossing reads it. The first byte
// picks the settings (bit 0 the soft return, the rest the wrap width); the
// next 190 bytes, when present, are the header, and the rest is the text.
// The text is converted as tossing does, in pieces (of a size taken from the
// input, so that every boundary between pieces gets its turn), and
// compared with a plain byte-by-byte reading of the whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mail/stored_message.h"
#include "mail/toss_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckHeader(std::span<const std::uint8_t> bytes) {
  const auto header = mail::StoredMessageHeader::Decode(bytes);
  Check(header.FromName.size() <= 36 && header.ToName.size() <= 36);
  Check(header.Subject.size() <= 72 && header.DateText.size() <= 20);
  // Encoding what was read and reading it again gives the same fields.
  const auto again = mail::StoredMessageHeader::Decode(header.Encode());
  Check(again.FromName == header.FromName && again.Subject == header.Subject);
  Check(again.Attribute == header.Attribute && again.NextReply == header.NextReply);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The conversion one byte at a time, with no shortcut for runs of plain
// text: what the converter gives must not depend on how it reads the bytes.
mail::TossText ByteByByte(std::span<const std::uint8_t> text, const mail::TossTextSettings& s) {
  const std::size_t width = std::clamp<std::size_t>(s.WrapWidth, 20, 200);
  mail::TossText out;
  std::string pending;
  bool line_start = true;
  bool began_at_start = true;
  std::size_t i = 0;
  auto at_end = [&] { return i >= text.size() || text[i] == 0x1A; };
  auto rest_of_line = [&] {
    std::string rest;
    while (!at_end()) {
      const std::uint8_t c = text[i++];
      if (c == '\r') break;
      if (c != '\n') rest.push_back(static_cast<char>(c));
    }
    return rest;
  };
  auto end_line = [&] {
    out.Lines.push_back(mail::ColorTearOrigin(pending, s.TearColor, s.OriginColor));
    pending.clear();
    line_start = true;
  };
  while (!at_end()) {
    const std::uint8_t c = text[i++];
    if (c == 0) break;
    if (c == '\n') continue;
    if (line_start && c == 0x01) {
      const std::string kludge = rest_of_line();
      const std::size_t colon = kludge.find(':');
      if (colon != std::string::npos && Upper(kludge.substr(0, colon + 1)) == "USERNOTE:") {
        out.UserNote = kludge.substr(colon + 1, 25);
      }
      continue;
    }
    if (c == '\r' || (s.SoftWrap141 && c == 141)) {
      if (c == 141 && i < text.size()) ++i;
      end_line();
      continue;
    }
    if (pending.empty()) began_at_start = line_start;
    pending.push_back(static_cast<char>(c));
    if (began_at_start && pending.size() == 7 && Upper(pending) == "SEEN-BY") {
      rest_of_line();
      pending.clear();
      line_start = true;
      continue;
    }
    if (pending.size() > width) {
      const std::size_t blank = pending.rfind(' ');
      if (blank != std::string::npos && blank + 1 >= 20) {
        out.Lines.push_back(pending.substr(0, blank));
        pending.erase(0, blank + 1);
      } else {
        out.Lines.push_back(pending.substr(0, 20));
        pending.erase(0, 20);
      }
      began_at_start = false;
    }
    line_start = pending.empty();
  }
  if (!pending.empty()) end_line();
  return out;
}

// The text in pieces of one size, as a stored message file gives it.
class Pieces : public mail::TossTextSource {
 public:
  Pieces(std::span<const std::uint8_t> text, std::size_t size) : text_(text), size_(size) {}
  std::span<const std::uint8_t> NextPiece() override {
    const std::span<const std::uint8_t> piece = text_.first(std::min(size_, text_.size()));
    text_ = text_.subspan(piece.size());
    return piece;
  }

 private:
  std::span<const std::uint8_t> text_;
  std::size_t size_;
};

class Lines : public mail::TossLineSink {
 public:
  void AddLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

void CheckText(std::span<const std::uint8_t> text, const mail::TossTextSettings& settings,
               std::size_t piece_size) {
  Pieces pieces(text, piece_size);
  Lines lines;
  mail::TossText result;
  result.UserNote = mail::ConvertTossText(pieces, settings, lines);
  result.Lines = std::move(lines.lines);
  const mail::TossText whole = mail::ConvertTossText(text, settings);
  Check(whole.Lines == result.Lines && whole.UserNote == result.UserNote);
  const mail::TossText expected = ByteByByte(text, settings);
  Check(result.Lines == expected.Lines && result.UserNote == expected.UserNote);
  Check(result.UserNote.size() <= mail::UserNoteWidth);
  std::size_t total = 0;
  for (const std::string& line : result.Lines) {
    // A line is at most the wrap width, plus a colour code on tear lines.
    Check(line.size() <= static_cast<std::size_t>(settings.WrapWidth) + 2);
    total += line.size();
  }
  Check(total <= text.size() + 2 * result.Lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  mail::TossTextSettings settings;
  settings.SoftWrap141 = (data[0] & 1) != 0;
  settings.WrapWidth = static_cast<std::uint8_t>(20 + (data[0] >> 1) % 181);
  settings.TearColor = 9;
  settings.OriginColor = 5;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (rest.size() >= mail::StoredMessageHeader::Size) {
    CheckHeader(rest.first(mail::StoredMessageHeader::Size));
    rest = rest.subspan(mail::StoredMessageHeader::Size);
  }
  // 1..64 bytes a piece: small enough that pieces end inside kludge, SEEN-BY
  // and wrapped lines and between a soft return and the byte it swallows.
  const std::size_t piece_size = 1 + (data[0] * 7U + size) % 64;
  CheckText(rest, settings, piece_size);
  return 0;
}
