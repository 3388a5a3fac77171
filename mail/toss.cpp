#include "mail/toss.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "mail/board_screen.h"
#include "mail/high_water.h"
#include "mail/message_dir.h"
#include "mail/run_state.h"
#include "mail/stored_message.h"
#include "mail/text.h"
#include "mail/toss_text.h"

namespace mail {

namespace {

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

// The board's message base, opened for the first file tossed and held open
// for the rest. Each message's text reaches the host before its index
// record, and the record before the next file is read, so that a stop
// leaves the base as if each message had opened and closed it.
class BoardAppender {
 public:
  BoardAppender(const records::BoardRecord& board, const records::SystemConfig& config)
      : settings_(TextSettings(board)) {
    const BoardBase base = OpenBoardBase(config.MessagePath, board.BaseName);
    text_name_ = base.TextName;
    next_record_ = base.LastIndex + 1;
    text_file_.Open(base.TextName, 1, dos::Access::ReadWrite);
    text_end_ = text_file_.SizeBytes();
    index_file_.Open(base.IndexName, MessageIndexRecord::Size, dos::Access::ReadWrite);
  }

  void Append(const StoredMessage& message) {
    MessageIndexRecord record;
    ClearIndexRecord(record);
    CopyHeader(message.Header, record);
    record.TextOffset = static_cast<std::int32_t>(text_end_);
    record.StoredStamp = StampNow();
    record.WrittenStamp = record.StoredStamp;
    SetFlag(record.Flags, flag::Sent);
    const TossText text = ConvertTossText(message.Body, settings_);
    record.UserNote = text.UserNote;
    CheckRoom(text.Lines);
    text_file_.Seek(text_end_);
    for (const std::string& line : text.Lines) AddTextLine(text_file_, record, line);
    text_file_.Flush();
    text_end_ += record.TextLength;
    WriteIndexRecord(index_file_, next_record_++, record);
    index_file_.Flush();
  }

  void Close() {
    text_file_.Close();
    index_file_.Close();
  }

 private:
  // Offsets and lengths in the index are 32-bit: text that would end past
  // 2 GB stops the run instead of being stored under a wrapped offset.
  void CheckRoom(const std::vector<std::string>& lines) const {
    std::int64_t size = 0;
    for (const std::string& line : lines) {
      size += static_cast<std::int64_t>(std::min(line.size(), MaxText)) + 2;
    }
    if (text_end_ + size > std::numeric_limits<std::int32_t>::max()) {
      dos::Fail(dos::DosError::DiskWriteError, "writing", text_name_ + " past 2 GB");
    }
  }

  std::string text_name_;
  TossTextSettings settings_;
  dos::RecordFile text_file_;
  dos::RecordFile index_file_;
  std::int64_t text_end_ = 0;
  std::int64_t next_record_ = 0;
};

}  // namespace

void AddTextLine(dos::RecordFile& text_file, MessageIndexRecord& record, std::string_view line) {
  const std::string_view stored = line.substr(0, std::min(line.size(), MaxText));
  WriteTextLine(text_file, stored);
  record.TextLength += static_cast<std::int32_t>(stored.size() + 2);
}

void TossBoard(const records::BoardRecord& board, const records::SystemConfig& config) {
  RunState& state = State();
  ShowOperation("Tossing Messages", ProgressColour);
  state.BoardTally = 0;
  const std::uint16_t mark = ReadHighWater(board.NetMailPath);
  std::vector<MessageFile> files = ListMessageFiles(board.NetMailPath);
  SortForToss(files);
  std::optional<BoardAppender> base;
  for (const MessageFile& file : files) {
    if (file.Number > 1) ++state.TotalCount;
    ShowTally(IntToText(state.BoardTally), ProgressColour);
    if (file.Number < 0 || static_cast<std::uint16_t>(file.Number) <= mark) continue;
    ++state.DoneCount;
    ++state.BoardTally;
    ShowOperation(FileOperationText("Tossing", file.Name), ProgressColour);
    // A file too short for its header stops the run before the base changes.
    const StoredMessage message = ReadStoredMessage(board.NetMailPath + file.Name);
    if (!base) base.emplace(board, config);
    base->Append(message);
  }
  if (base) base->Close();
  if (!files.empty()) SetHighWaterFromFiles(board.NetMailPath, files);
  ShowOperation("Tossing Complete", ProgressColour);
  ShowTally(IntToText(state.BoardTally), ProgressColour);
}

}  // namespace mail
