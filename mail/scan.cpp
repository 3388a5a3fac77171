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

// The stored message file of one outbound message, byte for byte, a piece
// at a time whatever the message's size: the header, the user note when the
// board sends notes, then the message's line records with colour codes
// removed, each ended by a carriage return. Read again from the start by
// Rewind.
class OutboundFile {
 public:
  static constexpr std::size_t PieceSize = 64 * 1024;

  OutboundFile(const records::BoardRecord& board, const MessageIndexRecord& record, dos::RecordFile& text_file)
      : record_(record), text_file_(text_file) {
    const auto header = HeaderOf(record).Encode();
    head_.assign(header.begin(), header.end());
    if (board.SendUserNote != 0 && !record.UserNote.empty()) {
      head_.append("\x01USERNOTE:");
      head_.append(record.UserNote);
      head_.push_back('\r');
    }
  }

  void Rewind() {
    head_given_ = false;
    read_ = 0;
  }

  // The next piece, empty at the end; valid until the next call. A damaged
  // text file is a run-time error.
  std::span<const std::uint8_t> Next() {
    if (!head_given_) {
      head_given_ = true;
      text_file_.Seek(record_.TextOffset);
      return AsBytes(head_);
    }
    // Whole line records up to a piece's worth are read, then taken apart.
    lines_.clear();
    while (read_ < record_.TextLength && lines_.size() < PieceSize) {
      const std::size_t before = lines_.size();
      AppendTextLineRecord(text_file_, lines_);
      read_ += static_cast<std::int64_t>(lines_.size() - before);
    }
    const std::string_view records(reinterpret_cast<const char*>(lines_.data()), lines_.size());
    piece_.clear();
    piece_.reserve(records.size());
    for (std::size_t at = 0; at < records.size();) {
      const std::size_t length = static_cast<std::uint8_t>(records[at + 1]);
      AppendWithoutColorCodes(piece_, records.substr(at + 2, length));
      piece_.push_back('\r');
      at += 2 + length;
    }
    return AsBytes(piece_);
  }

  // A source for publishing, from the start.
  dos::PieceSource Source() {
    Rewind();
    return [this] { return Next(); };
  }

 private:
  static std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }

  const MessageIndexRecord& record_;
  dos::RecordFile& text_file_;
  std::string head_;
  bool head_given_ = false;
  std::int64_t read_ = 0;  // bytes of line records read
  std::vector<std::uint8_t> lines_;
  std::string piece_;
};

// What the first reading of an outbound file gives: its identity and size,
// and its bytes when they are few enough to keep (most messages), so that
// they are not made twice.
struct OutboundSummary {
  board::MessageIdentity Identity;
  std::int64_t Size = 0;
  std::string Bytes;
  bool Held = true;
};

OutboundSummary Summarise(OutboundFile& file) {
  constexpr std::size_t HeldLimit = 1024 * 1024;
  OutboundSummary summary;
  board::IdentityHasher hasher;
  file.Rewind();
  for (std::span<const std::uint8_t> piece; !(piece = file.Next()).empty();) {
    hasher.Add(piece);
    summary.Size += static_cast<std::int64_t>(piece.size());
    if (!summary.Held) continue;
    if (summary.Bytes.size() + piece.size() > HeldLimit) {
      summary.Held = false;
      std::string().swap(summary.Bytes);
    } else {
      summary.Bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    }
  }
  summary.Identity = hasher.Identity();
  return summary;
}

// The bytes to publish: the ones held, or the file read again.
dos::PieceSource SourceOf(const OutboundSummary& summary, OutboundFile& file) {
  if (!summary.Held) return file.Source();
  return [&summary, given = false]() mutable {
    if (given) return std::span<const std::uint8_t>();
    given = true;
    return std::span(reinterpret_cast<const std::uint8_t*>(summary.Bytes.data()), summary.Bytes.size());
  };
}

// True when a run that stopped after writing this message's file and before
// setting its Sent flag left it: the file numbered at the mark holds
// exactly these bytes.
bool WrittenBeforeStop(std::string_view dir, const OutboundSummary& summary, OutboundFile& outbound) {
  const std::string name = std::string(dir) + IntToText(board::ReadHighWater(dir)) + ".MSG";
  dos::RecordFile file;
  if (file.TryOpen(name, 1, dos::Access::Read, dos::Links::Refuse) != dos::DosError::None) return false;
  bool same = file.SizeBytes() == summary.Size;
  const dos::PieceSource pieces = SourceOf(summary, outbound);
  std::vector<std::uint8_t> found;
  for (std::span<const std::uint8_t> piece; same && !(piece = pieces()).empty();) {
    found.resize(piece.size());
    file.Read(found);
    same = std::equal(found.begin(), found.end(), piece.begin());
  }
  file.Close();
  return same;
}

// Writes the message as the next numbered stored message file, published
// whole so that a mailer never finds it part-written. A number whose file
// has appeared since the mark was set (the mailer dropped one) is skipped,
// never overwritten.
void WriteOut(dos::PublishDirectory& out, std::string_view dir, const OutboundSummary& summary,
              OutboundFile& outbound, board::HighWaterCounter& mark) {
  constexpr int Numbers = 65536;
  for (int tried = 1;; ++tried) {
    const std::string leaf = IntToText(mark.Next()) + ".MSG";
    const dos::DosError error = out.TryPublishPieces(leaf, SourceOf(summary, outbound));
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
    OutboundFile outbound(board, record, text_file);
    const OutboundSummary summary = Summarise(outbound);
    const board::MessageIdentity identity = summary.Identity;
    const bool replayed =
        first && (exchanged.Knows(identity) || WrittenBeforeStop(board.NetMailPath, summary, outbound));
    first = false;
    if (!replayed) {
      if (!mark) {
        mark.emplace(board.NetMailPath);
        out.Open(board.NetMailPath);
      }
      WriteOut(out, board.NetMailPath, summary, outbound, *mark);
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
