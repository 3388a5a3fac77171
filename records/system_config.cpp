#include "records/system_config.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t SystemPathOffset = 0;
constexpr std::size_t TextPathOffset = 61;
constexpr std::size_t MessagePathOffset = 122;
constexpr std::size_t MenuPathOffset = 183;
constexpr std::size_t PathWidth = 60;
constexpr std::size_t SysOpNameOffset = 427;
constexpr std::size_t BBSNameOffset = 458;
constexpr std::size_t NameWidth = 30;
constexpr std::size_t BBSPhoneOffset = 489;
constexpr std::size_t PhoneWidth = 12;

static_assert(BBSPhoneOffset + PhoneWidth + 1 == 502);

}  // namespace

SystemConfig SystemConfig::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "QUILLATE.DAT record");
  SystemConfig config;
  std::copy(bytes.begin(), bytes.end(), config.Image.begin());
  config.SystemPath = GetString(bytes, SystemPathOffset, PathWidth);
  config.TextPath = GetString(bytes, TextPathOffset, PathWidth);
  config.MessagePath = GetString(bytes, MessagePathOffset, PathWidth);
  config.MenuPath = GetString(bytes, MenuPathOffset, PathWidth);
  config.SysOpName = GetString(bytes, SysOpNameOffset, NameWidth);
  config.BBSName = GetString(bytes, BBSNameOffset, NameWidth);
  config.BBSPhone = GetString(bytes, BBSPhoneOffset, PhoneWidth);
  return config;
}

std::array<std::uint8_t, SystemConfig::Size> SystemConfig::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, SystemPathOffset, PathWidth, SystemPath);
  UpdateString(bytes, TextPathOffset, PathWidth, TextPath);
  UpdateString(bytes, MessagePathOffset, PathWidth, MessagePath);
  UpdateString(bytes, MenuPathOffset, PathWidth, MenuPath);
  UpdateString(bytes, SysOpNameOffset, NameWidth, SysOpName);
  UpdateString(bytes, BBSNameOffset, NameWidth, BBSName);
  UpdateString(bytes, BBSPhoneOffset, PhoneWidth, BBSPhone);
  return bytes;
}

}  // namespace records
