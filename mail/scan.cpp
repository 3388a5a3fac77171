#include "mail/scan.h"

#include <chrono>
#include <map>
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

// True when the stored message file `name` of the directory holds exactly
// the message's bytes (its size and the hash of them). A file that cannot
// be read holds nothing.
bool Holds(std::string_view dir, const std::string& name, const OutboundSummary& summary) {
  const std::string path = std::string(dir) + name;
  dos::RecordFile file;
  if (file.TryOpen(path, 1, dos::Access::Read, dos::Links::Refuse) != dos::DosError::None) return false;
  const bool same_size = file.SizeBytes() == summary.Size;
  file.Close();
  try {
    return same_size && board::IdentityOfFile(path).Content == summary.Identity.Content;
  } catch (const dos::RuntimeError&) {
    return false;
  }
}

// The files that a stopped run (a kill, a signal, a failure, a power cut)
// may have written out without recording them in the board's record: those
// made since the record's newest entry (a second's slack for the clock of
// file times), or every file when the record is empty. Each is read only
// when a message of its size asks, and answers for one message.
class UnrecordedFiles {
 public:
  UnrecordedFiles(const std::vector<board::MessageFile>& files, std::optional<std::int64_t> newest_entry) {
    for (const board::MessageFile& file : files) {
      if (file.Number == 0 || file.Kind != dos::EntryKind::File) continue;
      if (newest_entry && file.Modified < *newest_entry - 1) continue;
      unread_[file.Size].push_back(file);
    }
  }

  // The number of a file that holds exactly the message's bytes, which is
  // then taken; 0 when there is none.
  std::uint16_t Take(std::string_view dir, const OutboundSummary& summary) {
    if (const auto same_size = unread_.find(summary.Size); same_size != unread_.end()) {
      for (const board::MessageFile& file : same_size->second) {
        try {
          read_.emplace(Key{summary.Size, board::IdentityOfFile(std::string(dir) + file.Name).Content}, file.Number);
        } catch (const dos::RuntimeError&) {
        }
      }
      unread_.erase(same_size);
    }
    const auto found = read_.find(Key{summary.Size, summary.Identity.Content});
    if (found == read_.end()) return 0;
    const std::uint16_t number = found->second;
    read_.erase(found);
    return number;
  }

 private:
  using Key = std::pair<std::int64_t, std::uint64_t>;  // size, hash of the bytes
  std::map<std::int64_t, std::vector<board::MessageFile>> unread_;
  std::multimap<Key, std::uint16_t> read_;
};

// Writes the message as the next numbered stored message file, published
// whole so that a mailer never finds it part-written, and returns its
// number. A number whose file has appeared since the mark was set (the
// mailer dropped one) is skipped, never overwritten.
std::uint16_t WriteOut(dos::PublishDirectory& out, std::string_view dir, const OutboundSummary& summary,
                       OutboundFile& outbound, board::HighWaterCounter& mark) {
  constexpr int Numbers = 65536;
  for (int tried = 1;; ++tried) {
    const std::uint16_t number = mark.Next();
    const std::string leaf = IntToText(number) + ".MSG";
    const dos::DosError error = out.TryPublishPieces(leaf, SourceOf(summary, outbound));
    if (error == dos::DosError::None) return number;
    if (error != dos::DosError::FileExists || tried == Numbers) {
      dos::Fail(error, error == dos::DosError::DiskWriteError ? "writing" : "creating", std::string(dir) + leaf);
    }
  }
}

// The most messages, and the longest time, that a batch takes before its
// files, their entries of the record and their Sent flags are put on the
// disk: three syncs per batch.
std::size_t batch_messages = 2048;
constexpr auto BatchTime = std::chrono::milliseconds(500);

// One board's outbound messages, written out batch by batch. In each batch
// the files are published first and their file system synced (while the
// next batch is written out), then their entries of the board's record
// (each with its file's number) and their Sent flags are written and
// synced, the record first: a stop or a power cut at any instant leaves
// every message Sent on the disk with its file whole on the disk and
// recorded. A rerun finds a message that the cut batch wrote out by its
// file (at the number the record gives, or among the files not yet
// recorded) and only marks it Sent; a message whose file was lost is
// written again under a new number.
class BoardScan {
 public:
  BoardScan(const records::BoardRecord& board, const BoardBase& base, const records::SystemConfig& config,
            const std::vector<board::MessageFile>& files)
      : board_(board),
        dir_(board.NetMailPath),
        text_name_(base.TextName),
        exchanged_(board::ExchangeRecord::Load(config.MessagePath, board.BaseName)),
        unrecorded_(files, exchanged_.NewestAdded()) {
    index_file_.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  }

  void Run(std::int64_t last_index) {
    RunState& state = State();
    try {
      for (std::int64_t i = 0; i <= last_index && !TakeStopSignal(); ++i) {
        ++state.TotalCount;
        MessageIndexRecord record = ReadIndexRecord(index_file_, i);
        if (!IsOutbound(record.Flags)) continue;
        ++state.BoardTally;
        ++state.DoneCount;
        ShowTally(IntToText(state.BoardTally), ProgressColour);
        Scan(i, record);
        if (pending_.size() >= batch_messages || std::chrono::steady_clock::now() - batch_began_ >= BatchTime) {
          Seal();
        }
      }
    } catch (...) {
      // The files published before a failure are still marked Sent.
      try {
        Record();
        Seal();
        Record();
      } catch (const dos::RuntimeError&) {
      }
      throw;
    }
    Seal();
    Record();
    out_.Close();
    exchanged_.Close();
    if (mark_) mark_->Close();
    if (text_file_.IsOpen()) text_file_.Close();
    index_file_.Close();
  }

 private:
  // A message waiting for its batch to reach the disk.
  struct Pending {
    std::int64_t Index = 0;
    MessageIndexRecord Record;
    board::MessageIdentity Identity;
    std::uint16_t Number = 0;  // of the file written out; 0: the record has it already
  };

  void Scan(std::int64_t i, const MessageIndexRecord& record) {
    if (!text_file_.IsOpen()) text_file_.Open(text_name_, 1, dos::Access::Read);
    // The text is read first, so that a damaged base stops the run before a
    // number is taken.
    OutboundFile outbound(board_, record, text_file_);
    const OutboundSummary summary = Summarise(outbound);
    Pending pending{i, record, summary.Identity, 0};
    const std::optional<std::uint16_t> recorded = exchanged_.WrittenAs(summary.Identity);
    if (recorded && Holds(dir_, IntToText(*recorded) + ".MSG", summary)) {
      // Written out and recorded by a run stopped before its Sent flag.
    } else if (const std::uint16_t found = unrecorded_.Take(dir_, summary); found != 0) {
      // Written out by a run stopped before recording it, perhaps before
      // its sync: synced and recorded with this batch.
      OpenOut();
      pending.Number = found;
      to_sync_ = true;
    } else {
      OpenOut();
      pending.Number = WriteOut(out_, dir_, summary, outbound, *mark_);
      to_sync_ = true;
    }
    pending_.push_back(std::move(pending));
  }

  void OpenOut() {
    if (mark_) return;
    mark_.emplace(dir_);
    out_.Open(dir_);
  }

  // Ends the batch being written out: the batch before it is recorded
  // (its sync has had the time this batch took), and this batch's files
  // begin their sync while the next batch is written.
  void Seal() {
    Record();
    batch_began_ = std::chrono::steady_clock::now();
    syncing_ = std::move(pending_);
    pending_.clear();
    if (to_sync_) {
      to_sync_ = false;
      out_.StartSync();
    }
  }

  // Once the sealed batch's files are on the disk, writes their entries of
  // the record and their Sent flags, and syncs them, the record first.
  void Record() {
    // Taken first: a batch whose sync failed is never marked Sent.
    std::vector<Pending> batch = std::move(syncing_);
    syncing_.clear();
    const dos::DosError error = out_.FinishSync();
    if (error != dos::DosError::None) dos::Fail(error, "writing", dir_);
    if (batch.empty()) return;
    for (Pending& message : batch) {
      if (message.Number != 0) exchanged_.AddWritten(message.Identity, message.Number);
      SetFlag(message.Record.Flags, flag::Sent);
      WriteIndexRecord(index_file_, message.Index, message.Record);
    }
    exchanged_.Sync();
    index_file_.Sync();
  }

  const records::BoardRecord& board_;
  std::string dir_;
  std::string text_name_;
  dos::RecordFile index_file_;
  dos::RecordFile text_file_;
  std::optional<board::HighWaterCounter> mark_;
  // The mail directory is looked up once for the board, not for each file.
  dos::PublishDirectory out_;
  // Each file written out is recorded, so that TOSS never takes it for new
  // mail.
  board::ExchangeRecord exchanged_;
  UnrecordedFiles unrecorded_;
  std::vector<Pending> pending_;   // the batch being written out
  std::vector<Pending> syncing_;  // the batch before, its files syncing
  bool to_sync_ = false;  // files of this batch wait for their sync
  std::chrono::steady_clock::time_point batch_began_ = std::chrono::steady_clock::now();
};

}  // namespace

void ScanBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  const BoardBase base = OpenBoardBase(config.MessagePath, board.BaseName);
  ShowOperation("Scanning " + IntToText(base.LastIndex + 1) + " Messages", ProgressColour);
  State().BoardTally = 0;
  // Work files of a scan that a stop cut short never became *.MSG files.
  dos::RemoveUnpublished(board.NetMailPath + "*.MSG");
  const std::vector<board::MessageFile> files = board::ListMessageFiles(board.NetMailPath);
  board::SetHighWaterFromFiles(board.NetMailPath, files);
  if (base.LastIndex >= 0) BoardScan(board, base, config, files).Run(base.LastIndex);
  ShowTally(IntToText(State().BoardTally), ProgressColour);
}

namespace testing {
void SetScanBatch(std::size_t messages) { batch_messages = messages; }
}  // namespace testing

}  // namespace mail
