// Expected record images for the tests, written byte by byte from literal
// (offset, value) tables, without the production codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

// A zeroed image that the tests fill field by field.
class Image {
 public:
  explicit Image(std::size_t size) : bytes_(size, 0) {}

  Image& Byte(std::size_t offset, std::uint8_t value) {
    bytes_.at(offset) = value;
    return *this;
  }
  Image& Word(std::size_t offset, std::uint16_t value) {
    return Byte(offset, value & 0xFF).Byte(offset + 1, value >> 8);
  }
  Image& Long(std::size_t offset, std::uint32_t value) {
    return Word(offset, value & 0xFFFF).Word(offset + 2, value >> 16);
  }
  // A length byte and the characters, which must fit the field as given.
  Image& Text(std::size_t offset, std::string_view text) {
    Byte(offset, static_cast<std::uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) Byte(offset + 1 + i, static_cast<std::uint8_t>(text[i]));
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The first offset where two images differ, or -1; for readable failures.
inline long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

}  // namespace golden
