#include "mail/scan.h"

#include <optional>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "mail/high_water.h"
#include "mail/message_base.h"
#include "mail/run_state.h"
#include "mail/stored_message.h"
#include "mail/text.h"

namespace mail {

namespace {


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

// The message's line records, colour codes removed, each ended by a
// carriage return.
std::string MessageText(dos::RecordFile& text_file, const MessageIndexRecord& record) {
  text_file.Seek(record.TextOffset);
  std::int64_t count = 0;
  std::string text;
  while (count < record.TextLength) {
    const std::string line = ReadTextLine(text_file);
    count += static_cast<std::int64_t>(line.size()) + 2;
    text.append(StripColorCodes(line));
    text.push_back('\r');
  }
  return text;
}

// Writes one outbound message as the next stored message file. The text is
// read first, so that a damaged base stops the run before a file exists.
void WriteOut(const records::BoardRecord& board, const MessageIndexRecord& record,
              dos::RecordFile& text_file, HighWaterCounter& mark) {
  const std::string text = MessageText(text_file, record);
  const std::string user_note = board.SendUserNote != 0 ? record.UserNote : std::string();
  const std::string name = board.NetMailPath + IntToText(mark.Next()) + ".MSG";
  try {
    dos::RecordFile out = WriteStoredMessageHeader(name, user_note, HeaderOf(record));
    out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    out.Close();
  } catch (const dos::RuntimeError&) {
    // A file cut short would go to the network as if it were complete.
    (void)dos::TryDelete(name);
    throw;
  }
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
    ShowTally(IntToText(state.BoardTally), ProgressColour);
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
  ShowOperation("Scanning " + IntToText(base.LastIndex + 1) + " Messages", ProgressColour);
  State().BoardTally = 0;
  SetHighWaterFromFiles(board.NetMailPath);
  if (base.LastIndex >= 0) ScanRecords(board, base);
  ShowTally(IntToText(State().BoardTally), ProgressColour);
}

}  // namespace mail
