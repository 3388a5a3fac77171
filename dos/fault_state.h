// The fault seam as the host calls see it.
#pragma once

#include "dos/error.h"

namespace dos::detail {

// Counts one host I/O operation; returns the error to inject, or None.
DosError CountOperation();

// The power-cut model (testing::CutPowerAt): told of each write before it
// is made and of each sync once it is done.
void BeforeWrite(int fd);
void AfterSync(int fd);

}  // namespace dos::detail
