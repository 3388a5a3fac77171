// The fault seam: a counter of host I/O operations and an optional failure.
#include "dos/fault.h"

#include "dos/fault_state.h"

namespace dos {
namespace {

struct FaultState {
  bool counting = false;
  std::uint64_t count = 0;
  std::uint64_t fail_at = 0;
  DosError error = DosError::None;
};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

namespace detail {

DosError CountOperation() {
  FaultState& state = State();
  if (!state.counting) return DosError::None;
  ++state.count;
  if (state.fail_at != 0 && state.count == state.fail_at) return state.error;
  return DosError::None;
}

}  // namespace detail

namespace testing {

void FailOperation(std::uint64_t k, DosError error) {
  State() = FaultState{true, 0, k, error};
}

std::uint64_t OperationCount() { return State().count; }

void ResetFaults() { State() = FaultState{}; }

}  // namespace testing
}  // namespace dos
