// `list` and `show`: the boards as they are, read-only.
#include <string>

#include "boards/board_list.h"
#include "boards/commands.h"
#include "boards/stop.h"
#include "boards/text_form.h"
#include "mail/board_loop.h"
#include "mail/message_base.h"

namespace boards {

namespace {

struct MessageCounts {
  std::int64_t Live = 0;
  std::int64_t Deleted = 0;
};

// Counts the index records of the board's base; a base not made yet holds none.
MessageCounts CountMessages(std::string_view message_path, const records::BoardRecord& board) {
  MessageCounts counts;
  if (!mail::IsValidBaseName(board.BaseName)) return counts;
  const mail::BoardBase base = mail::BoardNames(message_path, board.BaseName);
  dos::RecordFile index;
  const dos::DosError error = index.TryOpen(base.IndexName, mail::MessageIndexRecord::Size, dos::Access::Read);
  if (error == dos::DosError::FileNotFound || error == dos::DosError::PathNotFound) return counts;
  if (error != dos::DosError::None) dos::Fail(error, "opening", base.IndexName);
  for (std::int64_t record = 0; record < index.Size(); ++record) {
    if (mail::TestFlag(mail::ReadIndexRecord(index, record).Flags, mail::flag::Deleted)) {
      ++counts.Deleted;
    } else {
      ++counts.Live;
    }
  }
  return counts;
}

}  // namespace

int ListBoards(std::ostream& out) {
  BoardList list = OpenBoardList(dos::Access::Read);
  const std::vector<std::uint8_t> bytes = ReadAllBytes(list.File);
  list.File.Close();
  for (std::int32_t number = 1; number <= BoardCount(bytes.size()); ++number) {
    const records::BoardRecord board = BoardOf(bytes, number, list.BoardsName);
    const MessageCounts counts = CountMessages(list.Config.MessagePath, board);
    out << number << "  nettype " << board.NetType << "  max " << board.MaxMessages << "  live " << counts.Live
        << "  deleted " << counts.Deleted << "  " << ShownText(board.Description);
    if (board.NetType == 1) {
      if (board.NetMailPath.empty()) {
        out << "  " << mail::NoMailDirectoryText(number);
      } else {
        out << "  netmail " << ShownText(board.NetMailPath) << " (" << HostOf(board.NetMailPath) << ")";
      }
    }
    out << '\n';
  }
  return status::Fine;
}

int ShowBoard(std::ostream& out, std::int32_t number) {
  BoardList list = OpenBoardList(dos::Access::Read);
  const std::vector<std::uint8_t> bytes = ReadAllBytes(list.File);
  list.File.Close();
  const records::BoardRecord board = BoardOf(bytes, number, list.BoardsName);
  for (const FieldName& entry : Fields()) out << entry.name << ": " << ShownText(FieldValue(board, entry.field)) << '\n';
  return status::Fine;
}

}  // namespace boards
