// A seam for tests: make the k-th I/O operation fail with a chosen error, so
// that a test can sweep every failure point of an operation.
#pragma once

#include <cstdint>

#include "dos/error.h"

namespace dos::testing {

// Counts host I/O operations (open, create, read, write, seek, sync, close,
// delete, rename, attribute changes, directory reads) from now on and makes
// operation number k (1-based) fail with `error`. k = 0 only counts.
void FailOperation(std::uint64_t k, DosError error);

// Operations counted since the last FailOperation or ResetFaults.
std::uint64_t OperationCount();

// Stops failing and counting.
void ResetFaults();

}  // namespace dos::testing
