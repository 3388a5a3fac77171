// The newest position of each 64-bit hash among a record's entries, for
// finding an entry by its hash in one short probe: an open-addressed table
// of hash and position, with no node of its own per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace board {

class HashPositions {
 public:
  void Clear();
  // The hash's position from now on (an older one is forgotten).
  void Set(std::uint64_t hash, std::size_t position);
  std::optional<std::size_t> Find(std::uint64_t hash) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t position_after = 0;  // position + 1; 0: an empty slot
  };
  std::size_t SlotOf(std::uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, never more than half in use
  std::size_t used_ = 0;
  unsigned shift_ = 64;      // 64 - log2 of the slot count
};

}  // namespace board
