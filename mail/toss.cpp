#include "mail/toss.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <array>
#include <limits>
#include <optional>
#include <tuple>

#include "console/console.h"
#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "board/mark.h"
#include "board/exchange_record.h"
#include "board/message_files.h"
#include "mail/run_state.h"
#include "mail/stored_message.h"
#include "mail/text.h"
#include "mail/toss_text.h"

namespace mail {

namespace {

constexpr std::size_t NameWidth = 30;
constexpr std::size_t SubjectWidth = 72;
constexpr std::size_t BoardLineWidth = 42;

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

// The record a stored message becomes, before its text and stamps.
MessageIndexRecord NewRecord(const StoredMessageHeader& header) {
  MessageIndexRecord record;
  ClearIndexRecord(record);
  CopyHeader(header, record);
  SetFlag(record.Flags, flag::Sent);
  return record;
}

// Every field that a toss takes from the stored message or sets itself,
// except where the text lies, the note and the two stamps.
bool SameHeaderFields(const MessageIndexRecord& a, const MessageIndexRecord& b) {
  auto fields = [](const MessageIndexRecord& r) {
    return std::tie(r.Flags, r.Attribute, r.Cost, r.Reserved14, r.ReplyTo, r.NextReply, r.TimesRead,
                    r.OrigZone, r.OrigNet, r.OrigNode, r.OrigPoint, r.FromName, r.DestZone, r.DestNet,
                    r.DestNode, r.DestPoint, r.ToName, r.Subject, r.Reserved210);
  };
  return fields(a) == fields(b);
}

TossTextSettings TextSettings(const records::BoardRecord& board) {
  TossTextSettings settings;
  settings.WrapWidth = Settings().WrapWidth;
  settings.SoftWrap141 = Settings().SoftWrap141;
  settings.TearColor = board.TearColor;
  settings.OriginColor = board.OriginColor;
  return settings;
}

// A stored message file that could not be read to its end.
struct UnreadableMessage {
  dos::DosError Error;
};

// The stored message's text for the conversion. A failed read of the
// stored message file becomes UnreadableMessage, so that it is told apart
// from a failure of the message base, which stops the run.
class MessageText : public TossTextSource {
 public:
  explicit MessageText(StoredMessageReader& reader) : reader_(reader) {}

  StoredMessageHeader Header() {
    try {
      return reader_.ReadHeader();
    } catch (const dos::RuntimeError& e) {
      throw UnreadableMessage{e.Error()};
    }
  }
  std::span<const std::uint8_t> NextPiece() override {
    try {
      return reader_.NextPiece();
    } catch (const dos::RuntimeError& e) {
      throw UnreadableMessage{e.Error()};
    }
  }
  void Rewind() { reader_.Rewind(); }

 private:
  StoredMessageReader& reader_;
};

// Lines gathered as line records, each adding to TextLength, and written to
// the text file at its position some kilobytes at a time and at Finish.
class TextWriter : public TossLineSink {
 public:
  static constexpr std::size_t WriteSize = 32 * 1024;

  TextWriter(dos::RecordFile& text_file, MessageIndexRecord& record, std::vector<std::uint8_t>& records)
      : file_(text_file), record_(record), records_(records) {
    records_.clear();
  }
  void AddLine(std::string_view line) override {
    const std::size_t before = records_.size();
    PutTextLine(records_, line);
    record_.TextLength += static_cast<std::int32_t>(records_.size() - before);
    if (records_.size() >= WriteSize) Finish();
  }
  void Finish() {
    file_.Write(records_);
    records_.clear();
  }

 private:
  dos::RecordFile& file_;
  MessageIndexRecord& record_;
  std::vector<std::uint8_t>& records_;
};

// The bytes the lines would take in the text file.
class TextSize : public TossLineSink {
 public:
  void AddLine(std::string_view line) override {
    bytes += static_cast<std::int64_t>(std::min(line.size(), MaxText)) + 2;
  }
  std::int64_t bytes = 0;
};

// Compares the lines with the line records stored at one place of the text
// file; it reads them a record at a time, whatever the size of the message.
class TextComparison : public TossLineSink {
 public:
  TextComparison(dos::RecordFile& text_file, std::int64_t offset, std::int64_t length)
      : file_(text_file), at_(offset), end_(offset + length) {}

  void AddLine(std::string_view line) override {
    if (!same_) return;
    line = line.substr(0, std::min(line.size(), MaxText));
    const auto size = static_cast<std::int64_t>(line.size()) + 2;
    if (at_ + size > end_) {
      same_ = false;
      return;
    }
    file_.Seek(at_);
    std::array<std::uint8_t, MaxText + 2> stored{};
    const std::span<std::uint8_t> record = std::span(stored).first(static_cast<std::size_t>(size));
    file_.Read(record);
    same_ = record[0] == 0xFF && record[1] == line.size() &&
            std::equal(line.begin(), line.end(), record.begin() + 2,
                       [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    at_ += size;
  }
  bool Same() const { return same_ && at_ == end_; }

 private:
  dos::RecordFile& file_;
  std::int64_t at_;
  std::int64_t end_;
  bool same_ = true;
};

// The board's message base, opened for the first file tossed and held open
// for the rest. Each message's text reaches the host before its index
// record, and the record before the mark is raised past its file, so that
// a stop leaves the base as if each message had opened and closed it.
class BoardAppender {
 public:
  BoardAppender(const records::BoardRecord& board, const records::SystemConfig& config)
      : BoardAppender(board, OpenBoardBase(config.MessagePath, board.BaseName)) {}
  BoardAppender(const records::BoardRecord& board, const BoardBase& base)
      : text_name_(base.TextName),
        settings_(TextSettings(board)),
        next_record_(base.LastIndex + 1),
        first_record_(base.LastIndex + 1) {
    text_file_.Open(base.TextName, 1, dos::Access::ReadWrite);
    index_file_.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  }

  // True when the board's last message is exactly what this stored message
  // would become (header fields, note and text; the stamps aside): a run
  // stopped after its index record was written and before the mark passed
  // its file. The text is left at its start either way.
  bool IsLastMessage(const StoredMessageHeader& header, MessageText& text) {
    if (next_record_ == 0) return false;
    const MessageIndexRecord last = ReadIndexRecord(index_file_, next_record_ - 1);
    if (!SameHeaderFields(last, NewRecord(header))) return false;
    if (last.TextOffset < 0 || last.TextLength < 0 ||
        std::int64_t{last.TextOffset} + last.TextLength > text_file_.SizeBytes()) {
      return false;
    }
    TextComparison comparison(text_file_, last.TextOffset, last.TextLength);
    const std::string note = ConvertTossText(text, settings_, comparison);
    text.Rewind();
    return comparison.Same() && note == last.UserNote;
  }

  // Writes the message's text at the end of the text file; its index
  // record waits for Commit. Returns where the message goes.
  board::StoredPlace Append(const StoredMessageHeader& header, MessageText& text, std::int64_t text_bytes) {
    MessageIndexRecord record = NewRecord(header);
    // The text goes at the end of the text file, after any text that a
    // stopped run left there without an index record.
    const std::int64_t text_end = text_file_.SizeBytes();
    CheckRoom(text_end, text, text_bytes);
    record.TextOffset = static_cast<std::int32_t>(text_end);
    record.StoredStamp = StampNow();
    record.WrittenStamp = record.StoredStamp;
    text_file_.Seek(text_end);
    TextWriter writer(text_file_, record, text_records_);
    record.UserNote = ConvertTossText(text, settings_, writer);
    writer.Finish();
    pending_.push_back(record);
    return {static_cast<std::int32_t>(next_record_ + static_cast<std::int64_t>(pending_.size()) - 1),
            record.TextOffset};
  }

  std::size_t Pending() const { return pending_.size(); }

  // The pending messages into the base, in the order that a stop or a power
  // cut at any instant leaves a whole base: their texts on the disk first,
  // then `recorded` (which puts their entries of the board's record on the
  // disk), then their index records, on the disk too.
  void Commit(const std::function<void()>& recorded) {
    if (pending_.empty()) return;
    text_file_.Sync();
    recorded();
    for (const MessageIndexRecord& record : pending_) WriteIndexRecord(index_file_, next_record_++, record);
    index_file_.Sync();
    pending_.clear();
  }

  // True when the base held a message at `place` when it was opened.
  bool Holds(board::StoredPlace place) {
    if (place.Record < 0 || place.Record >= first_record_) return false;
    return ReadIndexRecord(index_file_, place.Record).TextOffset == place.TextOffset;
  }

  void Close() {
    text_file_.Close();
    index_file_.Close();
  }

 private:
  // Offsets and lengths in the index are 32-bit: text that would end past
  // 2 GB stops the run instead of being stored under a wrapped offset. The
  // lines never take more than twice the bytes they come from, and two
  // more; only near the limit is the text converted once to measure it.
  void CheckRoom(std::int64_t text_end, MessageText& text, std::int64_t text_bytes) {
    constexpr std::int64_t Limit = std::numeric_limits<std::int32_t>::max();
    if (text_end + 2 * text_bytes + 2 <= Limit) return;
    TextSize size;
    ConvertTossText(text, settings_, size);
    text.Rewind();
    if (text_end + size.bytes > Limit) {
      dos::Fail(dos::DosError::DiskWriteError, "writing", text_name_ + " past 2 GB");
    }
  }

  std::string text_name_;
  TossTextSettings settings_;
  dos::RecordFile text_file_;
  dos::RecordFile index_file_;
  std::int64_t next_record_ = 0;
  std::int64_t first_record_ = 0;
  std::vector<MessageIndexRecord> pending_;  // stored texts whose index records wait for Commit
  std::vector<std::uint8_t> text_records_;    // the line records of the message being stored
};

// A row of its own below the board's, in the failure colour.
void ShowFailureRow(const std::string& text) {
  console::LineEnd();
  ShowBoardLine(std::string_view(text).substr(0, BoardLineWidth), FailureColour);
}

// Puts a stored message file that cannot be tossed out of the way under the
// name <number>.BAD, tells the sysop on the board's rows and on standard
// error, and makes the run end with status 1. The mark passes it either way.
void SetAside(const std::string& dir, const board::MessageFile& file, std::string_view reason) {
  const std::string bad = board::SetAsideName(file.Name);
  const dos::DosError renamed = dos::TryRename(dir + file.Name, dir + bad);
  const std::string full = board::ExpandedMessageDir(dir) + file.Name;
  if (renamed == dos::DosError::None) {
    // Named as the host spells the new file (9.bad unless QUI_NEWCASE=upper).
    const std::string host_path = dos::HostPath(dir + bad);
    const std::string host_name = host_path.substr(host_path.rfind('/') + 1);
    ShowFailureRow(" " + file.Name + " set aside as " + host_name);
    console::ReportOnStandardError("quimail: " + full + " set aside as " + host_name + " (" + host_path +
                                   "): " + std::string(reason));
  } else {
    ShowFailureRow(" " + file.Name + " set aside, not renamed");
    console::ReportOnStandardError("quimail: " + full + " set aside, not renamed to " + bad + " (" +
                                   std::string(dos::DosErrorText(renamed)) + "): " + std::string(reason));
  }
  RaiseExitStatus(1);
}

std::string CannotRead(dos::DosError error) {
  return "cannot be read (" + std::string(dos::DosErrorText(error)) + ")";
}

// A signal the program defers to its next safe point, or an abort.
bool StopRequested() { return console::StopSignal() != 0 || State().AbortRequested; }

// What became of one file above the mark.
enum class Outcome { Tossed, Duplicate, SetAside };

// The most messages, and the longest time, that a batch takes before the
// base, the record and the mark are put on the disk together: a few syncs
// per batch, and a rerun after a power cut checks at most one batch.
std::size_t batch_files = 2048;
constexpr auto BatchTime = std::chrono::milliseconds(500);

class BoardToss {
 public:
  BoardToss(const records::BoardRecord& board, const records::SystemConfig& config)
      : board_(board), config_(config), dir_(board.NetMailPath) {}

  void Run() {
    RunState& state = State();
    ShowOperation("Tossing Messages", ProgressColour);
    state.BoardTally = 0;
    const board::MarkState mark = board::InspectMark(dir_);
    if (const dos::Refusal refusal = board::RefusalOf(mark.Condition); refusal != dos::Refusal::None) {
      return RefuseMark(refusal);
    }
    // Listed by names and kinds: a file's size shows when it is opened.
    mail_.emplace(dir_);
    std::vector<board::MessageFile> files = mail_->List(false);
    board::SortForToss(files);
    record_ = board::ExchangeRecord::Load(config_.MessagePath, board_.BaseName);
    // A damaged mark, or one above every file present, cannot say which
    // files were taken in: the board's record says it instead, or the
    // board waits for the sysop to set the mark.
    const board::MarkTrust trust = board::TrustOf(mark, files);
    const bool trusted = trust == board::MarkTrust::Trusted;
    if (!trusted) {
      ReportUntrustedMark(board::TrustName(trust),
                          trust == board::MarkTrust::Damaged
                              ? std::to_string(mark.Size) + " bytes, not the 2 of the mark"
                              : "it holds " + std::to_string(mark.Value) + ", above every file present");
      // The record answers by the files' time stamps.
      files = mail_->List(true);
      board::SortForToss(files);
      if (!record_.AnswersFor(dir_, files)) return LeaveForSysop();
    } else if (mark_.TryOpenOrCreate(dir_) != dos::DosError::None) {
      return RefuseMark(board::MarkRefusal(dir_));
    }
    const std::uint16_t start = trusted ? mark_.Value() : 0;
    const bool stopped = TossFiles(files, start, trusted);
    Commit(trusted);
    if (base_) base_->Close();
    record_.Close();
    ShowDuplicates();
    if (stopped) {
      // The mark stands at the last file dealt with; the next run goes on
      // from there.
      state.AbortRequested = true;
      if (trusted) mark_.Close();
      return;
    }
    const std::uint16_t highest = board::HighestMessageNumber(files);
    if (trusted) {
      // Never lowered: a file numbered below the mark may come later.
      if (!files.empty()) mark_.Store(std::max(start, highest));
      mark_.Close();
    } else {
      // Every file present is now vouched for by the record.
      board::WriteSoundMark(dir_, highest);
    }
    ShowOperation("Tossing Complete", ProgressColour);
    ShowTally(IntToText(state.BoardTally), ProgressColour);
  }

 private:
  // Tosses the files numbered above `start` in order, committing each
  // batch; true when a stop request ended the loop before the last file.
  bool TossFiles(const std::vector<board::MessageFile>& files, std::uint16_t start, bool trusted) {
    RunState& state = State();
    for (const board::MessageFile& file : files) {
      if (file.Number > 1) ++state.TotalCount;
      ShowTally(IntToText(state.BoardTally), ProgressColour);
      if (file.Number == 0 || file.Number <= start) continue;
      if (StopRequested()) return true;
      ShowOperation(board::FileOperationText("Tossing", file.Name), ProgressColour);
      switch (Toss(file)) {
        case Outcome::Tossed:
          ++state.DoneCount;
          ++state.BoardTally;
          break;
        case Outcome::Duplicate: ++duplicates_; break;
        case Outcome::SetAside: break;
      }
      dealt_with_ = file.Number;
      if (!base_ || base_->Pending() >= batch_files || std::chrono::steady_clock::now() - batch_began_ >= BatchTime) {
        Commit(trusted);
      }
    }
    return false;
  }

  // The messages stored so far into the base, then the mark past the files
  // dealt with, then their entries of the record confirmed: a stop or a
  // power cut at any instant leaves the mark at or below what is on the
  // disk, and the record able to tell which files the base holds.
  void Commit(bool trusted) {
    if (base_) base_->Commit([this] { record_.Sync(); });
    if (trusted && dealt_with_ != 0) mark_.Store(dealt_with_);
    record_.Confirm();
    batch_began_ = std::chrono::steady_clock::now();
  }

  Outcome Toss(const board::MessageFile& file) {
    if (const std::string_view reason = board::SetAsideReason(file); !reason.empty()) {
      SetAside(dir_, file, reason);
      return Outcome::SetAside;
    }
    StoredMessageReader& reader = reader_;
    const dos::DosError opened = reader.TryOpenIn(mail_->Held(), file.Name);
    if (opened != dos::DosError::None) {
      // Listed as a plain file, it may have been replaced since.
      SetAside(dir_, file, opened == dos::DosError::AccessDenied ? "not a plain file or not readable"
                                                                 : CannotRead(opened));
      return Outcome::SetAside;
    }
    if (reader.SizeBytes() < static_cast<std::int64_t>(StoredMessageHeader::Size)) {
      reader.Close();
      SetAside(dir_, file, "shorter than its 190-byte header");
      return Outcome::SetAside;
    }
    try {
      const board::MessageIdentity identity = IdentityOf(reader);
      const board::ExchangeRecord::Seen seen = record_.Lookup(identity);
      if (seen.Known && seen.ThisRun) {
        reader.Close();
        return Outcome::Duplicate;
      }
      if (seen.Unconfirmed) {
        // Stored by a run stopped before it confirmed the message: stored
        // unless its index record never reached the disk.
        if (!base_) base_.emplace(board_, config_);
        if (base_->Holds(*seen.Unconfirmed)) {
          reader.Close();
          return Outcome::Tossed;
        }
      } else if (seen.Known) {
        reader.Close();
        return Outcome::Duplicate;
      }
      MessageText text(reader);
      const StoredMessageHeader header = text.Header();
      if (!base_) base_.emplace(board_, config_);
      // Only the first file taken can be one that a stopped run stored
      // without raising the mark or recording it.
      const bool replayed = first_ && base_->IsLastMessage(header, text);
      first_ = false;
      if (!replayed) {
        record_.Add(identity, base_->Append(header, text, reader.SizeBytes() - StoredMessageHeader::Size));
      } else {
        record_.Add(identity);
      }
    } catch (const UnreadableMessage& unreadable) {
      reader.Close();
      SetAside(dir_, file, CannotRead(unreadable.Error));
      return Outcome::SetAside;
    }
    reader.Close();
    return Outcome::Tossed;
  }

  // The identity of the open file's bytes, read through once.
  static board::MessageIdentity IdentityOf(StoredMessageReader& reader) {
    try {
      board::IdentityHasher hasher;
      reader.RewindToStart();
      for (std::span<const std::uint8_t> piece; !(piece = reader.NextPiece()).empty();) hasher.Add(piece);
      return hasher.Identity();
    } catch (const dos::RuntimeError& e) {
      throw UnreadableMessage{e.Error()};
    }
  }

  void ShowDuplicates() const {
    if (duplicates_ == 0) return;
    console::LineEnd();
    ShowBoardLine(" " + IntToText(duplicates_) + (duplicates_ == 1 ? " duplicate skipped" : " duplicates skipped"),
                  ProgressColour);
  }

  // A mark that is a link, or no plain file, is never followed: the board
  // is left as it is.
  void RefuseMark(dos::Refusal refusal) {
    ShowOperation(board::RefusedFileCell(board::HighWaterName, refusal), FailureColour);
    console::ReportOnStandardError("quimail: " + MarkPath() + " is " + std::string(dos::RefusalText(refusal)) +
                                   ", never followed: board \"" + StripAllColorCodes(board_.Description) +
                                   "\" not tossed");
    RaiseExitStatus(1);
  }

  // A damaged or stale mark: a row, standard error, status 1.
  void ReportUntrustedMark(std::string_view condition, const std::string& why) {
    ShowFailureRow(" HI-WATER.MRK is " + std::string(condition));
    console::ReportOnStandardError("quimail: " + MarkPath() + " is " + std::string(condition) + " (" + why +
                                   "): the files are checked against the board's record of exchanged messages");
    RaiseExitStatus(1);
  }

  // The record cannot answer for the files present: nothing is taken in
  // until the sysop sets the mark.
  void LeaveForSysop() {
    ShowFailureRow(" Board left alone: set its mark");
    console::ReportOnStandardError("quimail: the record of exchanged messages " + record_.FileName() +
                                   (record_.Empty() ? " is empty" : " began after the oldest file arrived") +
                                   ", so it cannot say which files of " + board::ExpandedMessageDir(dir_) +
                                   " were taken in: board \"" + StripAllColorCodes(board_.Description) +
                                   "\" not tossed; set the mark with q-boards set BOARD mark NUMBER");
  }

  std::string MarkPath() const { return board::ExpandedMessageDir(dir_) + std::string(board::HighWaterName); }

  const records::BoardRecord& board_;
  const records::SystemConfig& config_;
  std::string dir_;
  board::HighWaterCounter mark_;
  board::ExchangeRecord record_;
  std::optional<BoardAppender> base_;
  std::optional<board::MailDirectory> mail_;  // held open while its files are read
  StoredMessageReader reader_;  // each file's in turn, its buffer kept from one to the next
  bool first_ = true;
  std::int32_t duplicates_ = 0;
  std::uint16_t dealt_with_ = 0;  // the number of the last file dealt with
  std::chrono::steady_clock::time_point batch_began_ = std::chrono::steady_clock::now();
};

}  // namespace

void AddTextLine(dos::RecordFile& text_file, MessageIndexRecord& record, std::string_view line) {
  const std::string_view stored = line.substr(0, std::min(line.size(), MaxText));
  WriteTextLine(text_file, stored);
  record.TextLength += static_cast<std::int32_t>(stored.size() + 2);
}

void TossBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  BoardToss(board, config).Run();
}

namespace testing {
void SetTossBatch(std::size_t files) { batch_files = files; }
}  // namespace testing

}  // namespace mail
