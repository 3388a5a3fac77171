// Appends one new message to a board's message base as the BBS would: a
// local, unsent message, under the same lock on BOARDS.DAT that quimail
// takes, crash-safe (a kill at any instant leaves the board as it was or
// with the whole message).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace news {

// DOS names, as the data files hold them.
struct BoardFiles {
  std::string board_list;    // SystemPath + "BOARDS.DAT": the lock
  std::string message_path;  // MessagePath
  std::string base_name;     // the board's BaseName
};

struct NewBoardMessage {
  std::string from_name;    // CP437; cut to the field when stored
  std::string to_name;      // CP437; "All" when empty
  std::string subject;      // CP437; cut to the field when stored
  std::uint16_t reply_to = 0;  // 1-based position of the message replied to, 0 for none
  std::vector<std::string> lines;  // CP437 text lines
};

enum class AppendOutcome {
  Stored,
  Locked,  // a quimail run holds the lock: nothing stored, answer 436
};

// On Stored, `record` is the new message's 0-based record number in the
// index file. Other failures throw dos::DosError.
AppendOutcome AppendToBoard(const BoardFiles& board, const NewBoardMessage& message, std::int64_t& record);

}  // namespace news
