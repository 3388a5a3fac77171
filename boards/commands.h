// The four commands of q-boards. Each writes its lines to `out` and returns
// the exit status; a failure before the work is done is a Stop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "boards/board_fields.h"

namespace boards {

// One line per board: number, nettype, max, live and deleted messages,
// description and, for a networked board, its netmail and host directory.
int ListBoards(std::ostream& out);

// Every field of board `number`, one "name: value" line each.
int ShowBoard(std::ostream& out, std::int32_t number);

// Changes one field of board `number` and no other byte of BOARDS.DAT, under
// the lock that quimail takes; for netmail, makes the directory and its
// HI-WATER.MRK when they are missing (an empty netmail clears it). `value`
// is CP437. A value that leaves a board that quimail will not network (a
// nettype other than 0 or 1, a networked board without netmail) is set
// with a warning line on `err` saying what it means.
int SetField(std::ostream& out, std::ostream& err, std::int32_t number, Field field, std::string_view value);

// Writes a sound HI-WATER.MRK holding `value` (1 to 65535) in the mail
// directory of networked board `number`, under the lock that quimail takes,
// and says what the mark was.
int SetMark(std::ostream& out, std::int32_t number, std::string_view value);

// Every board's message base and mail directory; one line per problem.
int CheckBoards(std::ostream& out);

}  // namespace boards
