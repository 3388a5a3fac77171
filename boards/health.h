// What `check` looks for: a board's message base and, for a networked
// board, its mail directory and high-water mark. Each problem is one line
// that names the file (DOS name and host path) and what is wrong with it.
// Nothing here writes or creates a file: every file is opened read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/tree_owner.h"
#include "records/board_record.h"

namespace boards {

// The .IDX and .MTX of the board under `message_path`: both there or both
// absent (or the one there empty, which quimail completes); neither a
// hard link nor a link leading out of the directories allowed
// (dos::AllowLinksInto); no partial index record; every message's text inside the .MTX and
// made of whole line records, each starting with its 0xFF marker.
std::vector<std::string> MessageBaseProblems(std::string_view message_path, const records::BoardRecord& board);

// For a board whose NetType is 1: its NetMailPath set and ending in a
// backslash, the directory there, and in it HI-WATER.MRK, a sound mark (a
// plain file of two bytes with one link, not above every file present), no
// half-done PURGE and no work file of the mark; each as quimail finds it.
// `number` is the board's, for the mend a problem names.
std::vector<std::string> MailDirectoryProblems(std::string_view message_path, const records::BoardRecord& board,
                                               std::int32_t number);

// QUILLATE.DAT and BOARDS.DAT, which quimail opens for reading and writing.
std::vector<std::string> ReadOnlyListProblems(std::string_view config_name, std::string_view boards_name);

// The directory that every message base lies in.
std::vector<std::string> MessagePathProblems(std::string_view message_path);

// Who writes the BBS's files: the user running check and the owner of the
// BBS home (the user DOSBox and root's quimail runs act as).
struct Writers {
  dos::HostUser Runner;
  std::optional<dos::HostUser> TreeOwner;
};
Writers WritersOf(std::string_view home);

// For an existing file or directory that quimail or the BBS writes: that
// the running user and the tree's owner may each write it by its mode
// bits, and that it belongs to the tree's owner.
std::vector<std::string> WriteProblems(std::string_view dos_name, const Writers& writers);

// The files of a board that are written: its base's two files and, for a
// networked board, its mail directory and mark.
std::vector<std::string> WrittenFilesOf(std::string_view message_path, const records::BoardRecord& board);

}  // namespace boards
