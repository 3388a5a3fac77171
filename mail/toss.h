// TOSS: importing a networked board's new stored message files.
#pragma once

#include <cstddef>
#include <string_view>

#include "dos/file.h"
#include "mail/message_base.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace mail {

// Appends every stored message file numbered above the mark to the board,
// in ascending number, then raises the mark to the highest number present.
// The messages go in batches: their texts, their entries in the board's
// record and their index records, each put on the disk in that order, then
// the mark is raised past the batch.
void TossBoard(const records::BoardRecord& board, const records::SystemConfig& config);

// Writes one line record at the text file's position and adds its size
// (length + 2) to the record's TextLength.
void AddTextLine(dos::RecordFile& text_file, MessageIndexRecord& record, std::string_view line);

namespace testing {
// The most files of one batch (2048 unless a test sets fewer).
void SetTossBatch(std::size_t files);
}  // namespace testing

}  // namespace mail
