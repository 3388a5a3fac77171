// The board routines of the four operations, as the program runs them.
#pragma once

#include "mail/board_loop.h"

namespace mail {

// PACK, SCAN, TOSS and PURGE, each wired to its board routine.
Operations MailOperations();

}  // namespace mail
