// What `check` looks for: a board's message base and, for a networked
// board, its mail directory and high-water mark. Each problem is one line
// that names the file (DOS name and host path) and what is wrong with it.
// Nothing here writes or creates a file: every file is opened read-only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/board_record.h"

namespace boards {

// The .IDX and .MTX of the board under `message_path`: both there or both
// absent (or the one there empty, which quimail completes); no partial index record; every message's text inside the .MTX and
// made of whole line records, each starting with its 0xFF marker.
std::vector<std::string> MessageBaseProblems(std::string_view message_path, const records::BoardRecord& board);

// For a board whose NetType is 1: its NetMailPath set and ending in a
// backslash, the directory there, and in it HI-WATER.MRK, a sound mark (a
// plain file of two bytes with one link, not above every file present), no
// half-done PURGE and no work file of the mark; each as quimail finds it.
std::vector<std::string> MailDirectoryProblems(std::string_view message_path, const records::BoardRecord& board);

// QUILLATE.DAT and BOARDS.DAT, which quimail opens for reading and writing.
std::vector<std::string> ReadOnlyListProblems(std::string_view config_name, std::string_view boards_name);

// The directory that every message base lies in.
std::vector<std::string> MessagePathProblems(std::string_view message_path);

}  // namespace boards
