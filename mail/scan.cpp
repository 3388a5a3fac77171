#include "mail/scan.h"

#include <optional>
#include <vector>

#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/publish.h"
#include "mail/board_loop.h"
#include "mail/board_screen.h"
#include "board/exchange_record.h"
#include "board/mark.h"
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

// The stored message file of one outbound message, byte for byte: the
// header, the user note when the board sends notes, then the message's line
// records with colour codes removed, each ended by a carriage return.
std::string StoredFileBytes(const records::BoardRecord& board, const MessageIndexRecord& record,
                            dos::RecordFile& text_file, std::vector<std::uint8_t>& lines) {
  const auto header = HeaderOf(record).Encode();
  std::string bytes(header.begin(), header.end());
  if (board.SendUserNote != 0 && !record.UserNote.empty()) {
    bytes.append("\x01USERNOTE:");
    bytes.append(record.UserNote);
    bytes.push_back('\r');
  }
  text_file.Seek(record.TextOffset);
  // The line records are read first, then taken apart one by one.
  lines.clear();
  while (static_cast<std::int64_t>(lines.size()) < record.TextLength) AppendTextLineRecord(text_file, lines);
  const std::string_view records(reinterpret_cast<const char*>(lines.data()), lines.size());
  bytes.reserve(bytes.size() + records.size());
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t length = static_cast<std::uint8_t>(records[at + 1]);
    AppendWithoutColorCodes(bytes, records.substr(at + 2, length));
    bytes.push_back('\r');
    at += 2 + length;
  }
  return bytes;
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
  return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// True when a run that stopped after writing this message's file and before
// setting its Sent flag left it: the file numbered at the mark holds
// exactly these bytes.
bool WrittenBeforeStop(std::string_view dir, const std::string& bytes) {
  const std::string name = std::string(dir) + IntToText(board::ReadHighWater(dir)) + ".MSG";
  dos::RecordFile file;
  if (file.TryOpen(name, 1, dos::Access::Read) != dos::DosError::None) return false;
  bool same = file.SizeBytes() == static_cast<std::int64_t>(bytes.size());
  if (same) {
    std::string found(bytes.size(), '\0');
    file.Read(std::span(reinterpret_cast<std::uint8_t*>(found.data()), found.size()));
    same = found == bytes;
  }
  file.Close();
  return same;
}

// Writes the message as the next numbered stored message file, published
// whole so that a mailer never finds it part-written. A number whose file
// has appeared since the mark was set (the mailer dropped one) is skipped,
// never overwritten.
void WriteOut(dos::PublishDirectory& out, std::string_view dir, const std::string& bytes, board::HighWaterCounter& mark) {
  constexpr int Numbers = 65536;
  for (int tried = 1;; ++tried) {
    const std::string leaf = IntToText(mark.Next()) + ".MSG";
    const dos::DosError error = out.TryPublish(leaf, AsBytes(bytes));
    if (error == dos::DosError::None) return;
    if (error != dos::DosError::FileExists || tried == Numbers) {
      dos::Fail(error, error == dos::DosError::DiskWriteError ? "writing" : "creating", std::string(dir) + leaf);
    }
  }
}

void MarkSent(dos::RecordFile& index_file, std::int64_t i, MessageIndexRecord& record) {
  SetFlag(record.Flags, flag::Sent);
  WriteIndexRecord(index_file, i, record);
  // Sent reaches the file now, so that a later stop cannot send it twice.
  index_file.Flush();
}

// Per message, in this order, so that a stop anywhere sends it exactly
// once: the mark is raised, the file is published whole, Sent is set. The
// first message a run sends checks whether a stopped run already wrote it.
void ScanRecords(const records::BoardRecord& board, const BoardBase& base, const records::SystemConfig& config) {
  RunState& state = State();
  dos::RecordFile index_file;
  index_file.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  dos::RecordFile text_file;
  std::vector<std::uint8_t> lines;  // one message's line records
  std::optional<board::HighWaterCounter> mark;
  // The mail directory is looked up once for the board, not for each file.
  dos::PublishDirectory out;
  // Each file written out is recorded, so that TOSS never takes it for new
  // mail.
  board::ExchangeRecord exchanged = board::ExchangeRecord::Load(config.MessagePath, board.BaseName);
  bool first = true;
  for (std::int64_t i = 0; i <= base.LastIndex && !TakeStopSignal(); ++i) {
    ++state.TotalCount;
    MessageIndexRecord record = ReadIndexRecord(index_file, i);
    if (!IsOutbound(record.Flags)) continue;
    ++state.BoardTally;
    ++state.DoneCount;
    ShowTally(IntToText(state.BoardTally), ProgressColour);
    if (!text_file.IsOpen()) text_file.Open(base.TextName, 1, dos::Access::Read);
    // The text is read first, so that a damaged base stops the run before a
    // number is taken.
    const std::string bytes = StoredFileBytes(board, record, text_file, lines);
    const board::MessageIdentity identity = board::IdentityOf(AsBytes(bytes));
    const bool replayed =
        first && (exchanged.Knows(identity) || WrittenBeforeStop(board.NetMailPath, bytes));
    first = false;
    if (!replayed) {
      if (!mark) {
        mark.emplace(board.NetMailPath);
        out.Open(board.NetMailPath);
      }
      WriteOut(out, board.NetMailPath, bytes, *mark);
      exchanged.Add(identity);
    }
    MarkSent(index_file, i, record);
  }
  out.Close();
  exchanged.Close();
  if (mark) mark->Close();
  if (text_file.IsOpen()) text_file.Close();
  index_file.Close();
}

}  // namespace

void ScanBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  const BoardBase base = OpenBoardBase(config.MessagePath, board.BaseName);
  ShowOperation("Scanning " + IntToText(base.LastIndex + 1) + " Messages", ProgressColour);
  State().BoardTally = 0;
  // Work files of a scan that a stop cut short never became *.MSG files.
  dos::RemoveUnpublished(board.NetMailPath + "*.MSG");
  board::SetHighWaterFromFiles(board.NetMailPath);
  if (base.LastIndex >= 0) ScanRecords(board, base, config);
  ShowTally(IntToText(State().BoardTally), ProgressColour);
}

}  // namespace mail
