#include "records/user_record.h"

#include <algorithm>

#include "records/codec.h"
#include "records/default_table.h"
#include "records/sets.h"

namespace records {

namespace {

constexpr std::size_t UserNameOffset = 0;
constexpr std::size_t UserNameWidth = 36;
constexpr std::size_t PasswordOffset = 74;
constexpr std::size_t PasswordWidth = 20;

// The SysOp's defaults but for the password and the dates; every byte not
// named here stays 0.
constexpr FieldDefault SysOpDefaults[] = {
    DefaultText(0, 36, "SYSOP"),
    DefaultText(37, 36, "System Operator"),
    DefaultText(95, 12, "000-000-0000"),
    DefaultText(108, 8, "00/00/00"),
    DefaultText(135, 30, "System Operator"),
    DefaultText(166, 30, "x86 or compatible"),
    DefaultText(197, 39, "CHANGE THESE STATS/PW!"),
    DefaultByte(296, 77),  // the letter M
    DefaultWord(315, 600),
    DefaultWord(321, 100),
    DefaultByte(323, 80),
    DefaultByte(324, 20),
    DefaultByte(327, 255),
    DefaultByte(328, 255),
    DefaultByte(349, 1),
    DefaultLong(357, -1),  // FF FF FF FF
};

constexpr std::size_t ColourTableOffset = 329;
constexpr std::uint8_t ColourTable[20] = {0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x8F, 0x07,
                                          0x0C, 0x09, 0x0F, 0x0D, 0x0D, 0x0F, 0x0A, 0x05, 0x0E, 0x01};

constexpr std::size_t ByteSetOffset = 248;
constexpr unsigned ByteSetMembers[] = {11, 13, 14, 15, 16, 18, 20, 21, 22, 23};  // 00 E8 F5
constexpr std::size_t LetterSetOffset = 251;

}  // namespace

UserRecord UserRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "USER.LST record");
  UserRecord user;
  std::copy(bytes.begin(), bytes.end(), user.Image.begin());
  user.UserName = GetString(bytes, UserNameOffset, UserNameWidth);
  user.Password = GetString(bytes, PasswordOffset, PasswordWidth);
  return user;
}

std::array<std::uint8_t, UserRecord::Size> UserRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, UserNameOffset, UserNameWidth, UserName);
  UpdateString(bytes, PasswordOffset, PasswordWidth, Password);
  return bytes;
}

UserRecord DefaultUserRecord(std::string_view date_text, std::string_view password) {
  std::array<std::uint8_t, UserRecord::Size> image{};
  ApplyDefaults(image, SysOpDefaults);
  PutString(image, PasswordOffset, PasswordWidth, password);
  PutString(image, 117, 8, date_text);
  PutString(image, 126, 8, date_text);
  for (unsigned member : ByteSetMembers) AddToByteSet(image, ByteSetOffset, member);
  for (char letter = 'A'; letter <= 'Z'; ++letter) AddToLetterSet(image, LetterSetOffset, letter);
  std::copy(std::begin(ColourTable), std::end(ColourTable), image.begin() + ColourTableOffset);
  return UserRecord::Decode(image);
}

}  // namespace records
