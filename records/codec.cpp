#include "records/codec.h"

#include <algorithm>
#include <stdexcept>

namespace records {

namespace {

void RequireField(std::size_t image_size, std::size_t offset, std::size_t field_size) {
  if (offset > image_size || field_size > image_size - offset) {
    throw std::out_of_range("record field at offset " + std::to_string(offset) + " (" +
                            std::to_string(field_size) + " bytes) lies outside a " +
                            std::to_string(image_size) + "-byte record");
  }
}

std::uint32_t GetLittle(ConstByteSpan bytes, std::size_t offset, std::size_t width) {
  RequireField(bytes.size(), offset, width);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

void PutLittle(ByteSpan bytes, std::size_t offset, std::size_t width, std::uint32_t value) {
  RequireField(bytes.size(), offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

void RequireSize(ConstByteSpan bytes, std::size_t size, std::string_view record_name) {
  if (bytes.size() != size) {
    throw std::invalid_argument(std::string(record_name) + " needs " + std::to_string(size) +
                                " bytes, got " + std::to_string(bytes.size()));
  }
}

std::uint8_t GetU8(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(GetLittle(bytes, offset, 1));
}

std::uint16_t GetU16(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(GetLittle(bytes, offset, 2));
}

std::int16_t GetI16(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::int16_t>(GetU16(bytes, offset));
}

std::int32_t GetI32(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::int32_t>(GetLittle(bytes, offset, 4));
}

std::string GetString(ConstByteSpan bytes, std::size_t offset, std::size_t width) {
  RequireField(bytes.size(), offset, StringFieldSize(width));
  const std::size_t length = std::min<std::size_t>(bytes[offset], width);
  const auto* first = bytes.data() + offset + 1;
  return std::string(first, first + length);
}

void PutU8(ByteSpan bytes, std::size_t offset, std::uint8_t value) { PutLittle(bytes, offset, 1, value); }

void PutU16(ByteSpan bytes, std::size_t offset, std::uint16_t value) { PutLittle(bytes, offset, 2, value); }

void PutI16(ByteSpan bytes, std::size_t offset, std::int16_t value) {
  PutU16(bytes, offset, static_cast<std::uint16_t>(value));
}

void PutI32(ByteSpan bytes, std::size_t offset, std::int32_t value) {
  PutLittle(bytes, offset, 4, static_cast<std::uint32_t>(value));
}

void PutString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text) {
  RequireField(bytes.size(), offset, StringFieldSize(width));
  const std::size_t length = std::min({text.size(), width, std::size_t{255}});
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

void UpdateString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text) {
  if (GetString(bytes, offset, width) != text) PutString(bytes, offset, width, text);
}

}  // namespace records
