#include "board/hash_positions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Hashes that differ only in their high bits, only in their low bits, and
// plain counting numbers, past several growths of the table: each finds its
// newest position, a hash never set finds none.
TEST(HashPositions, FindsTheNewestPositionOfEveryHash) {
  constexpr std::uint64_t Kinds[] = {1, 1ULL << 40, 0x9E3779B97F4A7C15ULL};
  constexpr std::uint64_t Count = 5000;
  board::HashPositions positions;
  EXPECT_FALSE(positions.Find(7).has_value());
  std::size_t position = 0;
  for (std::uint64_t step : Kinds) {
    for (std::uint64_t n = 0; n < Count; ++n) positions.Set(n * step, position++);
  }
  // Set again: the newer position counts.
  for (std::uint64_t n = 0; n < Count; n += 7) positions.Set(n * Kinds[1], position + n);
  for (std::size_t kind = 0; kind < std::size(Kinds); ++kind) {
    for (std::uint64_t n = 1; n < Count; ++n) {
      const std::size_t expected = kind == 1 && n % 7 == 0 ? position + n : kind * Count + n;
      ASSERT_EQ(positions.Find(n * Kinds[kind]), expected) << "kind " << kind << ", hash " << n;
    }
  }
  EXPECT_FALSE(positions.Find(Count * Kinds[1]).has_value());
  positions.Clear();
  EXPECT_FALSE(positions.Find(Kinds[2]).has_value());
}

}  // namespace
