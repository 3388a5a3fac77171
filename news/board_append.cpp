// A post is stored as the BBS stores a message that a caller writes on the
// board: a new local message, neither Sent nor Deleted (so that the next
// SCAN sends it on a networked board), its lines no wider than the BBS's
// 80-column screen shows. The order of the writes is TOSS's: the text at
// the end of the text file and on the disk first, the index record that
// claims it last. A stop in between leaves only text that no record points
// into, which every reader of the base skips and which the next append
// (ours or TOSS's) writes after and PACK drops.
#include "news/board_append.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string_view>

#include "dos/error.h"
#include "dos/file.h"
#include "mail/message_base.h"
#include "mail/text.h"
#include "mail/toss.h"
#include "mail/toss_text.h"
#include "records/board_record.h"

namespace news {

namespace {

constexpr std::size_t NameWidth = 30;
constexpr std::size_t SubjectWidth = 72;
constexpr std::string_view DefaultToName = "All";

// The width of the lines the BBS's screen shows whole, TOSS's default
// wrap width. A longer line breaks at its last blank, as TOSS breaks one,
// unless that would leave fewer than MinimumWrap characters: then a word
// longer than the line is cut at the width (TOSS cuts it every 20
// characters, which scatters a long address over many short lines).
constexpr std::size_t LineWidth = mail::TossTextSettings{}.WrapWidth;
using mail::MinimumWrap;

void AddWrapped(std::string_view line, std::vector<std::string>& lines) {
  while (line.size() > LineWidth) {
    const std::size_t blank = line.substr(0, LineWidth + 1).rfind(' ');
    if (blank != std::string_view::npos && blank + 1 >= MinimumWrap) {
      lines.emplace_back(line.substr(0, blank));
      line.remove_prefix(blank + 1);
    } else {
      lines.emplace_back(line.substr(0, LineWidth));
      line.remove_prefix(LineWidth);
    }
  }
  lines.emplace_back(line);
}

std::vector<std::string> BoardLines(const std::vector<std::string>& text) {
  std::vector<std::string> lines;
  for (const std::string& line : text) AddWrapped(line, lines);
  return lines;
}

mail::MessageIndexRecord NewRecord(const NewBoardMessage& message) {
  mail::MessageIndexRecord record;
  mail::ClearIndexRecord(record);
  record.FromName = message.from_name.substr(0, NameWidth);
  record.ToName = message.to_name.empty() ? std::string(DefaultToName) : message.to_name.substr(0, NameWidth);
  record.Subject = message.subject.substr(0, SubjectWidth);
  record.ReplyTo = message.reply_to;
  record.WrittenStamp = mail::StampNow();
  record.StoredStamp = record.WrittenStamp;
  return record;
}

// Offsets and lengths in the index are 32-bit: a text that would end past
// 2 GB is refused before a byte of it is written.
void CheckRoom(const dos::RecordFile& text_file, const std::vector<std::string>& lines) {
  std::int64_t end = text_file.SizeBytes();
  for (const std::string& line : lines) end += static_cast<std::int64_t>(std::min(line.size(), mail::MaxText)) + 2;
  if (end > std::numeric_limits<std::int32_t>::max()) {
    dos::Fail(dos::DosError::DiskWriteError, "writing", text_file.DosName() + " past 2 GB");
  }
}

std::int64_t Append(const BoardFiles& board, const NewBoardMessage& message) {
  // Names outside MessagePath and a half-missing base are refused here.
  const mail::BoardBase base = mail::OpenBoardBase(board.message_path, board.base_name);
  dos::RecordFile text_file;
  text_file.Open(base.TextName, 1, dos::Access::ReadWrite);
  dos::RecordFile index_file;
  index_file.Open(base.IndexName, mail::MessageIndexRecord::Size, dos::Access::ReadWrite);
  const std::vector<std::string> lines = BoardLines(message.lines);
  CheckRoom(text_file, lines);
  mail::MessageIndexRecord record = NewRecord(message);
  // After any text that a stopped append left without a record.
  record.TextOffset = static_cast<std::int32_t>(text_file.SizeBytes());
  text_file.Seek(record.TextOffset);
  for (const std::string& line : lines) mail::AddTextLine(text_file, record, line);
  text_file.Sync();
  // The BBS may have added messages since the base was opened: the record
  // goes at the end as it is now.
  const std::int64_t number = index_file.Size();
  mail::WriteIndexRecord(index_file, number, record);
  index_file.Sync();
  // Stored and on the disk: the files close as they go out of scope, and a
  // failing close cannot make a stored post look refused.
  return number;
}

}  // namespace

AppendOutcome AppendToBoard(const BoardFiles& board, const NewBoardMessage& message, std::int64_t& record) {
  // A lock on BOARDS.DAT belongs to one open of it, so two posts of this
  // process would shut each other out as a quimail run does: they take
  // turns here instead.
  static std::mutex one_post_at_a_time;
  const std::lock_guard<std::mutex> turn(one_post_at_a_time);
  dos::RecordFile board_list;
  board_list.Open(board.board_list, records::BoardRecord::Size, dos::Access::ReadWrite);
  if (board_list.TryLockExclusive() != dos::DosError::None) {
    board_list.Close();
    return AppendOutcome::Locked;
  }
  record = Append(board, message);
  return AppendOutcome::Stored;  // the lock ends as board_list closes
}

}  // namespace news
