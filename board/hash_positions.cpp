#include "board/hash_positions.h"

namespace board {

namespace {
constexpr std::size_t FirstSlots = 1024;
}  // namespace

void HashPositions::Clear() {
  slots_.clear();
  used_ = 0;
  shift_ = 64;
}

// The high bits of the hash times an odd constant: every bit of the hash
// has a say in the slot, whatever its low bits are.
std::size_t HashPositions::SlotOf(std::uint64_t hash) const {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
}

void HashPositions::Set(std::uint64_t hash, std::size_t position) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(hash);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.position_after == 0) {
      slot.hash = hash;
      ++used_;
    } else if (slot.hash != hash) {
      continue;
    }
    slot.position_after = position + 1;
    return;
  }
}

std::optional<std::size_t> HashPositions::Find(std::uint64_t hash) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(hash);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.position_after == 0) return std::nullopt;
    if (slot.hash == hash) return slot.position_after - 1;
  }
}

void HashPositions::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? FirstSlots : old.size() * 2, Slot{});
  shift_ = 64;
  for (std::size_t n = slots_.size(); n > 1; n /= 2) --shift_;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.position_after == 0) continue;
    std::size_t at = SlotOf(slot.hash);
    while (slots_[at].position_after != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace board
