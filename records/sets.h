// The two set fields of the data files, built member by member.
#pragma once

#include <cstddef>

#include "records/codec.h"

namespace records {

// Adds member 0..23 to the 3-byte set at `offset`: bit (member mod 8) of byte (member div 8).
void AddToByteSet(ByteSpan bytes, std::size_t offset, unsigned member);

// Adds letter 'A'..'Z' to the 4-byte letter set at `offset`: bit (code - 64)
// of the field read as a 32-bit little-endian number, so A is bit 1 of the first byte.
void AddToLetterSet(ByteSpan bytes, std::size_t offset, char letter);

}  // namespace records
