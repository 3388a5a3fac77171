// Default contents of a record written as a table of (offset, type, value),
// applied to a zeroed record image. The builders keep their defaults in such
// tables so that each one reads like the record's layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/codec.h"

namespace records {

// The field types a default can have.
enum class FieldType { Byte, Word, Long, Text };

// One default: a value of `Type` at `Offset`; `Width` is N of a string[N].
struct FieldDefault {
  std::size_t Offset = 0;
  FieldType Type = FieldType::Byte;
  std::int32_t Number = 0;
  std::string_view Text = {};
  std::size_t Width = 0;
};

// A Byte field.
constexpr FieldDefault DefaultByte(std::size_t offset, std::uint8_t value) {
  return {offset, FieldType::Byte, value, {}, 0};
}

// A 16-bit field; -1 is stored as FFFF hex.
constexpr FieldDefault DefaultWord(std::size_t offset, std::int32_t value) {
  return {offset, FieldType::Word, value, {}, 0};
}

// A 32-bit signed field.
constexpr FieldDefault DefaultLong(std::size_t offset, std::int32_t value) {
  return {offset, FieldType::Long, value, {}, 0};
}

// A string[width] field.
constexpr FieldDefault DefaultText(std::size_t offset, std::size_t width, std::string_view text) {
  return {offset, FieldType::Text, 0, text, width};
}

// Stores every default of `table` into `image`.
void ApplyDefaults(ByteSpan image, std::span<const FieldDefault> table);

}  // namespace records
