// Fuzz target: a stored message file as tossing reads it. The first byte
// picks the settings (bit 0 the soft return, the rest the wrap width); the
// next 190 bytes, when present, are the header, and the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <span>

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

void CheckText(std::span<const std::uint8_t> text, const mail::TossTextSettings& settings) {
  const mail::TossText result = mail::ConvertTossText(text, settings);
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
  CheckText(rest, settings);
  return 0;
}
