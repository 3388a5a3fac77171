#include "boards/board_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "mail/message_base.h"

namespace boards {

namespace {

constexpr FieldName FieldNames[] = {
    {Field::Description, "description"}, {Field::Base, "base"}, {Field::NetMail, "netmail"},
    {Field::NetType, "nettype"},         {Field::Max, "max"},   {Field::Tear, "tear"},
    {Field::Origin, "origin"},           {Field::UserNote, "usernote"},
};

// A decimal number without sign, up to `highest`.
std::optional<unsigned> ParseNumber(std::string_view text, unsigned highest) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > highest) return std::nullopt;
  return static_cast<unsigned>(value);
}

std::string TooLong(std::string_view name, std::size_t width, std::string_view value) {
  return std::string(name) + " holds at most " + std::to_string(width) + " characters; this value has " +
         std::to_string(value.size());
}

// DOS takes none of these in a file name; a dot would start the extension
// that the message base adds itself.
bool IsDosNameCharacter(char c) {
  constexpr std::string_view refused = " .\"*+,/:;<=>?[\\]|";
  return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && refused.find(c) == std::string_view::npos;
}

std::string StoreNumber(std::uint16_t& target, std::string_view name, std::string_view value, unsigned highest,
                        std::string_view range) {
  const std::optional<unsigned> number = ParseNumber(value, highest);
  if (!number) return std::string(name) + " must be " + std::string(range);
  target = static_cast<std::uint16_t>(*number);
  return {};
}

std::string StoreByte(std::uint8_t& target, std::string_view name, std::string_view value, unsigned highest,
                      std::string_view range) {
  std::uint16_t wide = 0;
  std::string refusal = StoreNumber(wide, name, value, highest, range);
  if (refusal.empty()) target = static_cast<std::uint8_t>(wide);
  return refusal;
}

}  // namespace

std::span<const FieldName> Fields() { return FieldNames; }

bool FindField(std::string_view name, Field& field) {
  for (const FieldName& entry : FieldNames) {
    if (std::equal(name.begin(), name.end(), entry.name.begin(), entry.name.end(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      field = entry.field;
      return true;
    }
  }
  return false;
}

std::string_view NameOf(Field field) {
  for (const FieldName& entry : FieldNames) {
    if (entry.field == field) return entry.name;
  }
  return {};
}

std::string FieldValue(const records::BoardRecord& board, Field field) {
  switch (field) {
    case Field::Description: return board.Description;
    case Field::Base: return board.BaseName;
    case Field::NetMail: return board.NetMailPath;
    case Field::NetType: return std::to_string(board.NetType);
    case Field::Max: return std::to_string(board.MaxMessages);
    case Field::Tear: return std::to_string(board.TearColor);
    case Field::Origin: return std::to_string(board.OriginColor);
    case Field::UserNote: return std::to_string(board.SendUserNote);
  }
  return {};
}

std::string StoreField(records::BoardRecord& board, Field field, std::string_view value) {
  using records::BoardRecord;
  switch (field) {
    case Field::Description:
      if (value.size() > BoardRecord::DescriptionWidth) return TooLong("description", BoardRecord::DescriptionWidth, value);
      board.Description = value;
      return {};
    case Field::Base:
      if (!mail::IsValidBaseName(value) || !std::all_of(value.begin(), value.end(), IsDosNameCharacter)) {
        return "base must be a DOS file name of 1 to 8 characters, without an extension, a blank or any of "
               "\"*+,/:;<=>?[\\]|";
      }
      board.BaseName = value;
      return {};
    case Field::NetMail:
      if (value.size() > BoardRecord::NetMailPathWidth) return TooLong("netmail", BoardRecord::NetMailPathWidth, value);
      // Empty clears it: quimail then leaves the board alone.
      if (!value.empty() && value.back() != '\\') {
        return "netmail must end in a backslash (quimail joins the file names to it as it is), "
               "for example C:\\BBS\\NETMAIL\\";
      }
      board.NetMailPath = value;
      return {};
    case Field::NetType:
      return StoreNumber(board.NetType, "nettype", value, 65535, "a number from 0 to 65535 (1 marks a networked board)");
    case Field::Max:
      return StoreNumber(board.MaxMessages, "max", value, 65535, "a number of messages from 0 to 65535");
    case Field::Tear:
      return StoreByte(board.TearColor, "tear", value, 9, "a colour code value from 0 to 9");
    case Field::Origin:
      return StoreByte(board.OriginColor, "origin", value, 9, "a colour code value from 0 to 9");
    case Field::UserNote:
      return StoreByte(board.SendUserNote, "usernote", value, 1, "0 (off) or 1 (on)");
  }
  return "no such field";
}

}  // namespace boards
