// The BBS's configuration and board list as q-boards finds them: QUILLATE.DAT
// through QUI, BOARDS.DAT in its SystemPath, both as quimail finds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_list.h"
#include "dos/file.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace boards {

using board::BoardList;

// Reads QUILLATE.DAT and opens BOARDS.DAT with `access`. Either file not
// opened is a Stop naming the file tried, its host path and the reason.
BoardList OpenBoardList(dos::Access access);

// Takes BOARDS.DAT's lock, or stops while a quimail run holds it.
void LockBoardList(BoardList& list);

// The whole board list file as it is now, a trailing part included.
std::vector<std::uint8_t> ReadAllBytes(dos::RecordFile& file);

// The number of whole board records in the file's bytes.
std::int32_t BoardCount(std::size_t file_bytes);

// Board `number` (counted from 1) of the file's bytes; a number outside the
// list is a Stop with the usage status.
records::BoardRecord BoardOf(const std::vector<std::uint8_t>& bytes, std::int32_t number,
                             std::string_view boards_name);

// The host path that a DOS name stands for, or why there is none ("drive
// Q: is not mapped in QUI_DRIVES").
std::string HostOf(std::string_view dos_name);

// A DOS name in full with the host path it stands for (or the reason there
// is none): "C:\BBS\NETMAIL\ (/srv/bbs/c/BBS/netmail)".
std::string Where(std::string_view dos_name);

}  // namespace boards
