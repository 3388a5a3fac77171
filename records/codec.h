// Little-endian field access at fixed offsets of a record image.
//
// Every record of the BBS data files is a packed byte image: integers are
// little-endian, and a string[N] field is a length byte followed by N
// character bytes. These routines read and write one field at a time,
// check that the field lies inside the image, and never depend on the
// host's byte order or structure layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

using ByteSpan = std::span<std::uint8_t>;
using ConstByteSpan = std::span<const std::uint8_t>;

// The bytes a string[width] field occupies: the length byte and `width` characters.
constexpr std::size_t StringFieldSize(std::size_t width) { return width + 1; }

// Throws std::invalid_argument naming `record_name` unless `bytes` holds exactly `size` bytes.
void RequireSize(ConstByteSpan bytes, std::size_t size, std::string_view record_name);

// Readers; each throws std::out_of_range when the field does not fit in `bytes`.
inline std::uint8_t GetU8(ConstByteSpan bytes, std::size_t offset);
inline std::uint16_t GetU16(ConstByteSpan bytes, std::size_t offset);
inline std::int16_t GetI16(ConstByteSpan bytes, std::size_t offset);
inline std::int32_t GetI32(ConstByteSpan bytes, std::size_t offset);
// Reads a string[width]; a length byte above `width` is taken as `width`.
std::string GetString(ConstByteSpan bytes, std::size_t offset, std::size_t width);

// Writers; each throws std::out_of_range when the field does not fit in `bytes`.
inline void PutU8(ByteSpan bytes, std::size_t offset, std::uint8_t value);
inline void PutU16(ByteSpan bytes, std::size_t offset, std::uint16_t value);
inline void PutI16(ByteSpan bytes, std::size_t offset, std::int16_t value);
inline void PutI32(ByteSpan bytes, std::size_t offset, std::int32_t value);
// Stores `text` as a string[width], cut to its first `width` characters. The
// character bytes behind the stored length are left as they are.
void PutString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text);
// Stores `text` as PutString does, unless the field already reads as `text`:
// a record that is decoded and encoded again keeps its bytes exactly, even
// a length byte above the width.
void UpdateString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text);

// The numeric accessors are defined here so that they inline into the
// codecs of records read by the thousand (index records, headers).
namespace detail {

[[noreturn]] void FieldOutside(std::size_t image_size, std::size_t offset, std::size_t field_size);

inline void RequireField(std::size_t image_size, std::size_t offset, std::size_t field_size) {
  if (offset > image_size || field_size > image_size - offset) FieldOutside(image_size, offset, field_size);
}

inline std::uint32_t GetLittle(ConstByteSpan bytes, std::size_t offset, std::size_t width) {
  RequireField(bytes.size(), offset, width);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

inline void PutLittle(ByteSpan bytes, std::size_t offset, std::size_t width, std::uint32_t value) {
  RequireField(bytes.size(), offset, width);
  for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace detail

inline std::uint8_t GetU8(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(detail::GetLittle(bytes, offset, 1));
}
inline std::uint16_t GetU16(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(detail::GetLittle(bytes, offset, 2));
}
inline std::int16_t GetI16(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::int16_t>(GetU16(bytes, offset));
}
inline std::int32_t GetI32(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::int32_t>(detail::GetLittle(bytes, offset, 4));
}

inline void PutU8(ByteSpan bytes, std::size_t offset, std::uint8_t value) { detail::PutLittle(bytes, offset, 1, value); }
inline void PutU16(ByteSpan bytes, std::size_t offset, std::uint16_t value) {
  detail::PutLittle(bytes, offset, 2, value);
}
inline void PutI16(ByteSpan bytes, std::size_t offset, std::int16_t value) {
  PutU16(bytes, offset, static_cast<std::uint16_t>(value));
}
inline void PutI32(ByteSpan bytes, std::size_t offset, std::int32_t value) {
  detail::PutLittle(bytes, offset, 4, static_cast<std::uint32_t>(value));
}

}  // namespace records
