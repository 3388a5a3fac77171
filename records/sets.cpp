#include "records/sets.h"

#include <stdexcept>

namespace records {

namespace {

void SetBit(ByteSpan bytes, std::size_t offset, unsigned bit) {
  const std::size_t at = offset + bit / 8;
  PutU8(bytes, at, static_cast<std::uint8_t>(GetU8(bytes, at) | (1u << (bit % 8))));
}

}  // namespace

void AddToByteSet(ByteSpan bytes, std::size_t offset, unsigned member) {
  if (member > 23) throw std::out_of_range("3-byte set member above 23");
  SetBit(bytes, offset, member);
}

void AddToLetterSet(ByteSpan bytes, std::size_t offset, char letter) {
  if (letter < 'A' || letter > 'Z') throw std::out_of_range("letter set member outside A..Z");
  SetBit(bytes, offset, static_cast<unsigned>(letter - 64));
}

}  // namespace records
