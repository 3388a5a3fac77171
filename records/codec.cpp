#include "records/codec.h"

#include <algorithm>
#include <stdexcept>

namespace records {

namespace detail {

void FieldOutside(std::size_t image_size, std::size_t offset, std::size_t field_size) {
  throw std::out_of_range("record field at offset " + std::to_string(offset) + " (" +
                          std::to_string(field_size) + " bytes) lies outside a " +
                          std::to_string(image_size) + "-byte record");
}

}  // namespace detail

namespace {

// The text of a string[width] field, its length taken as at most `width`.
std::string_view StoredText(ConstByteSpan bytes, std::size_t offset, std::size_t width) {
  detail::RequireField(bytes.size(), offset, StringFieldSize(width));
  const std::size_t length = std::min<std::size_t>(bytes[offset], width);
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

}  // namespace

void RequireSize(ConstByteSpan bytes, std::size_t size, std::string_view record_name) {
  if (bytes.size() != size) {
    throw std::invalid_argument(std::string(record_name) + " needs " + std::to_string(size) +
                                " bytes, got " + std::to_string(bytes.size()));
  }
}

std::string GetString(ConstByteSpan bytes, std::size_t offset, std::size_t width) {
  return std::string(StoredText(bytes, offset, width));
}

void PutString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text) {
  detail::RequireField(bytes.size(), offset, StringFieldSize(width));
  const std::size_t length = std::min({text.size(), width, std::size_t{255}});
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

void UpdateString(ByteSpan bytes, std::size_t offset, std::size_t width, std::string_view text) {
  if (StoredText(bytes, offset, width) != text) PutString(bytes, offset, width, text);
}

}  // namespace records
