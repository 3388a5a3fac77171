// The fault seam as the host calls see it.
#pragma once

#include "dos/error.h"

namespace dos::detail {

// Counts one host I/O operation; returns the error to inject, or None.
DosError CountOperation();

}  // namespace dos::detail
