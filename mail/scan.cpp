#include "mail/scan.h"

#include <optional>

#include "dos/file.h"
#include "mail/board_screen.h"
#include "mail/high_water.h"
#include "mail/message_base.h"
#include "mail/run_state.h"
#include "mail/stored_message.h"
#include "mail/text.h"

namespace mail {

namespace {

constexpr int ProgressColor = 9;

bool IsOutbound(std::uint16_t flags) {
  return !TestFlag(flags, flag::Deleted) && !TestFlag(flags, flag::Held) &&
         !TestFlag(flags, flag::Sent);
}

StoredMessageHeader HeaderOf(const MessageIndexRecord& record) {
  StoredMessageHeader h;
  h.FromName = record.FromName;
  h.ToName = record.ToName;
  h.Subject = record.Subject;
  h.DateText = FormatMessageDate(record.WrittenStamp);
  h.TimesRead = record.TimesRead;
  h.DestNode = record.DestNode;
  h.OrigNode = record.OrigNode;
  h.Cost = record.Cost;
  h.OrigNet = record.OrigNet;
  h.DestNet = record.DestNet;
  h.DestZone = record.DestZone;
  h.OrigZone = record.OrigZone;
  h.DestPoint = record.DestPoint;
  h.OrigPoint = record.OrigPoint;
  h.ReplyTo = record.ReplyTo;
  h.Attribute = LocalAttribute;
  h.NextReply = record.NextReply;
  return h;
}

// Copies the message's line records, colour codes removed, each ended by a
// carriage return.
void CopyText(dos::RecordFile& text_file, const MessageIndexRecord& record,
              dos::RecordFile& out) {
  text_file.Seek(record.TextOffset);
  std::int64_t count = 0;
  std::string buffer;
  while (count < record.TextLength) {
    const std::string line = ReadTextLine(text_file);
    count += static_cast<std::int64_t>(line.size()) + 2;
    buffer.append(StripColorCodes(line));
    buffer.push_back('\r');
  }
  out.Write(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()));
}

// Writes one outbound message as the next stored message file.
void WriteOut(const records::BoardRecord& board, const MessageIndexRecord& record,
              dos::RecordFile& text_file, HighWaterCounter& mark) {
  const std::string user_note = board.SendUserNote != 0 ? record.UserNote : std::string();
  const std::string name = board.NetMailPath + IntToText(mark.Next()) + ".MSG";
  dos::RecordFile out = WriteStoredMessageHeader(name, user_note, HeaderOf(record));
  CopyText(text_file, record, out);
  out.Close();
}

void ScanRecords(const records::BoardRecord& board, const BoardBase& base) {
  RunState& state = State();
  dos::RecordFile index_file;
  index_file.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  dos::RecordFile text_file;
  std::optional<HighWaterCounter> mark;
  for (std::int64_t i = 0; i <= base.LastIndex; ++i) {
    ++state.TotalCount;
    MessageIndexRecord record = ReadIndexRecord(index_file, i);
    if (!IsOutbound(record.Flags)) continue;
    ++state.BoardTally;
    ++state.DoneCount;
    ShowTally(IntToText(state.BoardTally), ProgressColor);
    if (!text_file.IsOpen()) text_file.Open(base.TextName, 1, dos::Access::Read);
    if (!mark) mark.emplace(board.NetMailPath);
    WriteOut(board, record, text_file, *mark);
    SetFlag(record.Flags, flag::Sent);
    WriteIndexRecord(index_file, i, record);
    // Sent reaches the file now, so that a later stop cannot send it twice.
    index_file.Flush();
  }
  if (mark) mark->Close();
  if (text_file.IsOpen()) text_file.Close();
  index_file.Close();
}

}  // namespace

void ScanBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  const BoardBase base = OpenBoardBase(config.MessagePath, board.BaseName);
  ShowOperation("Scanning " + IntToText(base.LastIndex + 1) + " Messages", ProgressColor);
  State().BoardTally = 0;
  SetHighWaterFromFiles(board.NetMailPath);
  if (base.LastIndex >= 0) ScanRecords(board, base);
  ShowTally(IntToText(State().BoardTally), ProgressColor);
}

}  // namespace mail
