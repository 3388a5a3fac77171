// SCAN: writing a networked board's new messages out as stored message files.
#pragma once

#include <cstddef>

#include "records/board_record.h"
#include "records/system_config.h"

namespace mail {

// Writes every message without Deleted, Held or Sent as the next numbered
// stored message file of the board's NetMailPath and sets its Sent flag.
void ScanBoard(const records::BoardRecord& board, const records::SystemConfig& config);

namespace testing {
// The most messages of one batch (2048 unless a test sets fewer).
void SetScanBatch(std::size_t messages);
}  // namespace testing

}  // namespace mail
