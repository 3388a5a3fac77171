// A seam for tests: make the k-th I/O operation fail with a chosen error, so
// that a test can sweep every failure point of an operation.
#pragma once

#include <cstdint>
#include <string>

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

// A power cut, for tests. From now on the bytes that each written file held
// at its last sync (or before this run first wrote it) are kept aside until
// it is synced again (by itself, or with its whole file system). At host operation k (counted as above) the process
// ends at once with exit status 0, after writing to `journal` (a host path)
// each file that was written and not synced since, with those bytes: a
// test puts back any combination of them to get what the disk may hold
// after a cut at that instant (each file losing every write not yet synced,
// or none). Creating, renaming and deleting are taken as done when they
// return.
void CutPowerAt(std::uint64_t k, const std::string& journal);

}  // namespace dos::testing
