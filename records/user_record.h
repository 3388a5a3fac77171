// USER.LST: the user list, one record per user.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// A user. Only the name and password are named; every other byte travels
// unchanged in Image.
struct UserRecord {
  static constexpr std::size_t Size = 415;

  std::string UserName;
  std::string Password;  // plain text, as the BBS program keeps it

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static UserRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The SysOp's record, dated `date_text`, with the initial `password` (cut to 20).
UserRecord DefaultUserRecord(std::string_view date_text, std::string_view password);

}  // namespace records
