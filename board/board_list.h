// The BBS's configuration and board list as every program finds them:
// QUILLATE.DAT through QUI, BOARDS.DAT in its SystemPath; and the lock on
// the open BOARDS.DAT that one quimail run (or q-boards set) holds while it
// works, so that no two of them work on one BBS at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dos/file.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace board {

struct BoardList {
  records::SystemConfig Config;
  std::string BoardsName;  // DOS name of BOARDS.DAT
  dos::RecordFile File;    // BOARDS.DAT, open with single-byte records
};

enum class ListFile { Config, Boards };

// Which file could not be opened, under which name, and why.
struct ListFailure {
  ListFile File;
  std::string DosName;
  dos::DosError Error;
};

// Reads QUILLATE.DAT (opened with `config_access`; one shorter than its
// record is run-time error 100) and opens BOARDS.DAT with `boards_access`.
[[nodiscard]] std::optional<ListFailure> TryOpenBoardList(BoardList& list, dos::Access config_access,
                                                          dos::Access boards_access);

// Takes the exclusive lock on the open BOARDS.DAT without waiting:
// LockViolation when another program holds it.
[[nodiscard]] dos::DosError TryLockBoardList(BoardList& list);

// The number of whole board records in the file.
std::int32_t BoardCount(const BoardList& list);

// Board `number` (1 to BoardCount) as the file holds it now.
records::BoardRecord ReadBoard(BoardList& list, std::int32_t number);

}  // namespace board
