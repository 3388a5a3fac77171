// PACK: rebuilds a board's message base without its deleted messages and
// with at most MaxMessages live ones (plus older Permanent messages).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "mail/message_base.h"

namespace mail {

// Packs one board; adds to the run's TotalCount and DoneCount. The new files
// replace the old ones so that a stop at any moment leaves the board either
// as it was or fully packed (see FinishInterruptedPack).
void PackBoard(std::string_view message_path, std::string_view base_name, std::uint16_t max_messages);

// The files a pack copies between.
struct PackFiles {
  dos::RecordFile& Text;       // the board's .MTX (read)
  dos::RecordFile& IndexWork;  // .ID$ (appended)
  dos::RecordFile& TextWork;   // .MT$ (appended)
  std::int64_t TextWorkSize = 0;
  std::vector<std::uint8_t> Lines{};    // the message being copied
  std::vector<std::uint8_t> Records{};  // copied index records not yet written
};

// Appends the message of the index record `record` (its bytes as stored)
// to the work files: its line records as they are, in one read and one
// write, and the record with only where its text lies changed, written
// with the next block of records (see WriteCopiedRecords).
void CopyMessage(PackFiles& files, std::span<const std::uint8_t> record);

// Writes the index records that CopyMessage has gathered.
void WriteCopiedRecords(PackFiles& files);

}  // namespace mail
