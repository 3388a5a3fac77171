#include "mail/toss.h"

#include <algorithm>

#include "mail/board_screen.h"
#include "mail/high_water.h"
#include "mail/message_dir.h"
#include "mail/run_state.h"
#include "mail/stored_message.h"
#include "mail/text.h"
#include "mail/toss_text.h"

namespace mail {

namespace {

constexpr int ProgressColor = 9;
constexpr std::size_t NameWidth = 30;
constexpr std::size_t SubjectWidth = 72;

void CopyHeader(const StoredMessageHeader& h, MessageIndexRecord& record) {
  record.TimesRead = h.TimesRead;
  record.DestNode = h.DestNode;
  record.OrigNode = h.OrigNode;
  record.Cost = h.Cost;
  record.OrigNet = h.OrigNet;
  record.DestNet = h.DestNet;
  record.DestZone = h.DestZone;
  record.OrigZone = h.OrigZone;
  record.DestPoint = h.DestPoint;
  record.OrigPoint = h.OrigPoint;
  record.ReplyTo = h.ReplyTo;
  record.Attribute = h.Attribute;
  record.NextReply = h.NextReply;
  record.Subject = h.Subject.substr(0, SubjectWidth);
  record.FromName = h.FromName.substr(0, NameWidth);
  record.ToName = h.ToName.substr(0, NameWidth);
}

TossTextSettings TextSettings(const records::BoardRecord& board) {
  TossTextSettings settings;
  settings.WrapWidth = Settings().WrapWidth;
  settings.SoftWrap141 = Settings().SoftWrap141;
  settings.TearColor = board.TearColor;
  settings.OriginColor = board.OriginColor;
  return settings;
}

// Appends one stored message file to the board: text lines first, then the
// index record, so that an index record never points at missing text.
void TossFile(const records::BoardRecord& board, const records::SystemConfig& config,
              const std::string& file_name) {
  const StoredMessage message = ReadStoredMessage(file_name);
  const BoardBase base = OpenBoardBase(config.MessagePath, board.BaseName);
  dos::RecordFile text_file;
  text_file.Open(base.TextName, 1, dos::Access::ReadWrite);
  MessageIndexRecord record;
  ClearIndexRecord(record);
  CopyHeader(message.Header, record);
  record.TextOffset = static_cast<std::int32_t>(text_file.SizeBytes());
  record.StoredStamp = StampNow();
  record.WrittenStamp = record.StoredStamp;
  SetFlag(record.Flags, flag::Sent);
  const TossText text = ConvertTossText(message.Body, TextSettings(board));
  record.UserNote = text.UserNote;
  text_file.Seek(record.TextOffset);
  for (const std::string& line : text.Lines) AddTextLine(text_file, record, line);
  text_file.Close();
  dos::RecordFile index_file;
  index_file.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  WriteIndexRecord(index_file, base.LastIndex + 1, record);
  index_file.Close();
}

}  // namespace

void AddTextLine(dos::RecordFile& text_file, MessageIndexRecord& record, std::string_view line) {
  const std::string_view stored = line.substr(0, std::min(line.size(), MaxText));
  WriteTextLine(text_file, stored);
  record.TextLength += static_cast<std::int32_t>(stored.size() + 2);
}

void TossBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  RunState& state = State();
  ShowOperation("Tossing Messages", ProgressColor);
  state.BoardTally = 0;
  const std::uint16_t mark = ReadHighWater(board.NetMailPath);
  std::vector<MessageFile> files = ListMessageFiles(board.NetMailPath);
  SortForToss(files);
  for (const MessageFile& file : files) {
    if (file.Number > 1) ++state.TotalCount;
    ShowTally(IntToText(state.BoardTally), ProgressColor);
    if (file.Number < 0 || static_cast<std::uint16_t>(file.Number) <= mark) continue;
    ++state.DoneCount;
    ++state.BoardTally;
    ShowOperation("Tossing " + file.Name, ProgressColor);
    TossFile(board, config, board.NetMailPath + file.Name);
  }
  if (!files.empty()) SetHighWaterFromFiles(board.NetMailPath);
  ShowOperation("Tossing Complete", ProgressColor);
  ShowTally(IntToText(state.BoardTally), ProgressColor);
}

}  // namespace mail
