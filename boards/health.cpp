#include "boards/health.h"

#include <cstdint>
#include <optional>

#include "boards/board_list.h"
#include "boards/text_form.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "board/base_halves.h"
#include "board/exchange_record.h"
#include "board/mark.h"
#include "board/message_files.h"
#include "board/purge.h"
#include "dos/in_place.h"
#include "mail/board_loop.h"
#include "mail/message_base.h"

namespace boards {

namespace {

constexpr std::uint8_t LineMarker = 0xFF;

enum class Entry { Missing, File, Directory };

Entry EntryOf(std::string_view dos_name) {
  const std::optional<std::uint8_t> attributes = dos::GetAttributes(dos_name);
  if (!attributes) return Entry::Missing;
  return (*attributes & dos::attr::Directory) != 0 ? Entry::Directory : Entry::File;
}

// The last part of a DOS name, "GENERAL.IDX" of "C:\BBS\MSGS\GENERAL.IDX".
std::string LeafOf(std::string_view dos_name) {
  const std::size_t separator = dos_name.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? dos_name : dos_name.substr(separator + 1));
}

bool IsReadOnly(std::string_view dos_name) {
  const std::optional<std::uint8_t> attributes = dos::GetAttributes(dos_name);
  return attributes && (*attributes & dos::attr::ReadOnly) != 0;
}

std::string Message(std::int64_t record) { return "message " + std::to_string(record + 1) + ": "; }

// Walks the line records of one message's text; the text lies inside the
// file. Adds a problem when a record lacks its marker or runs past the
// message's end.
void CheckLines(dos::RecordFile& text, std::int64_t record, std::int64_t begin, std::int64_t end,
                std::vector<std::string>& problems) {
  std::int64_t at = begin;
  text.Seek(at);
  while (at < end) {
    bool whole = true;
    try {
      (void)mail::ReadTextLine(text);
    } catch (const dos::RuntimeError&) {
      whole = false;  // no marker, or the record reaches past the end of the file
    }
    if (!whole) {
      std::uint8_t marker[1] = {0};
      text.Seek(at);
      text.Read(marker);
      if (marker[0] != LineMarker) {
        problems.push_back(Where(text.DosName()) + ": " + Message(record) + "no line record at byte " +
                           std::to_string(at) + " (the byte there is " + std::to_string(marker[0]) +
                           ", not the marker 255)");
        return;
      }
    }
    const std::int64_t next = whole ? text.Position() : end + 1;
    if (next > end) {
      problems.push_back(Where(text.DosName()) + ": " + Message(record) + "the line record at byte " +
                         std::to_string(at) + " runs past the end of the message's text at byte " +
                         std::to_string(end));
      return;
    }
    at = next;
  }
}

void CheckBothFiles(const mail::BoardBase& base, std::vector<std::string>& problems) {
  dos::RecordFile index;
  dos::RecordFile text;
  if (const dos::DosError error = index.TryOpen(base.IndexName, mail::MessageIndexRecord::Size, dos::Access::Read);
      error != dos::DosError::None) {
    problems.push_back("not opened: " + dos::DescribeFailure(base.IndexName, error));
    return;
  }
  if (const dos::DosError error = text.TryOpen(base.TextName, 1, dos::Access::Read); error != dos::DosError::None) {
    problems.push_back("not opened: " + dos::DescribeFailure(base.TextName, error));
    return;
  }
  const std::int64_t records = index.Size();
  const std::int64_t text_size = text.SizeBytes();
  for (std::int64_t record = 0; record < records; ++record) {
    const mail::MessageIndexRecord message = mail::ReadIndexRecord(index, record);
    const std::int64_t begin = message.TextOffset;
    const std::int64_t end = begin + message.TextLength;
    if (message.TextOffset < 0 || message.TextLength < 0) {
      problems.push_back(Where(base.IndexName) + ": " + Message(record) + "its text offset " +
                         std::to_string(message.TextOffset) + " and length " + std::to_string(message.TextLength) +
                         " name no part of " + LeafOf(base.TextName));
    } else if (end > text_size) {
      problems.push_back(Where(base.IndexName) + ": " + Message(record) + "its text (bytes " +
                         std::to_string(begin) + " to " + std::to_string(end) + ") lies beyond the end of " +
                         LeafOf(base.TextName) + " (" + std::to_string(text_size) + " bytes)");
    } else {
      CheckLines(text, record, begin, end, problems);
    }
  }
  const std::int64_t partial = index.SizeBytes() - records * static_cast<std::int64_t>(mail::MessageIndexRecord::Size);
  if (partial > 0) {
    problems.push_back(Where(base.IndexName) + ": a partial index record of " + std::to_string(partial) +
                       " bytes after message " + std::to_string(records) + " (a record has " +
                       std::to_string(mail::MessageIndexRecord::Size) + ")");
  }
}

// The work files of a PACK beside the base. Returns the base that quimail
// reads next: with the index work file in place of the index when the next
// run will put it there.
mail::BoardBase CheckWorkFiles(const mail::BoardBase& base, std::vector<std::string>& problems) {
  const mail::BoardWorkNames work = mail::WorkNames(base);
  const bool index_work = EntryOf(work.IndexName) == Entry::File;
  const bool text_work = EntryOf(work.TextName) == Entry::File;
  // The test by which quimail, opening a board, puts the index work file in
  // place of the index.
  if (index_work && EntryOf(base.TextName) == Entry::File && board::IsHalfReplaced(base)) {
    problems.push_back(Where(work.IndexName) + ": a PACK stopped between its two renames; the next quimail run "
                                               "puts it in place of " + LeafOf(base.IndexName));
    mail::BoardBase next = base;
    next.IndexName = work.IndexName;
    return next;
  }
  for (const auto& [left, name] : {std::pair{index_work, work.IndexName}, std::pair{text_work, work.TextName}}) {
    if (left) problems.push_back(Where(name) + ": left by a PACK that did not finish; the next PACK makes it anew");
  }
  return base;
}

}  // namespace

std::vector<std::string> MessageBaseProblems(std::string_view message_path, const records::BoardRecord& board) {
  std::vector<std::string> problems;
  if (!mail::IsValidBaseName(board.BaseName)) {
    problems.push_back("base \"" + ShownText(board.BaseName) + "\" cannot name the files of a message base");
    return problems;
  }
  const mail::BoardBase base = CheckWorkFiles(mail::BoardNames(message_path, board.BaseName), problems);
  const Entry index = EntryOf(base.IndexName);
  const Entry text = EntryOf(base.TextName);
  bool directory = false;
  for (const auto& [entry, name] : {std::pair{index, base.IndexName}, std::pair{text, base.TextName}}) {
    if (entry != Entry::Directory) continue;
    problems.push_back(Where(name) + ": a directory, not a file");
    directory = true;
  }
  if (directory || (index == Entry::Missing && text == Entry::Missing)) return problems;
  if (index == Entry::Missing || text == Entry::Missing) {
    // The half-missing base that quimail leaves alone; beside an empty half
    // it makes the missing one empty.
    if (board::MissingHalf(base)) {
      const std::string& missing = index == Entry::Missing ? base.IndexName : base.TextName;
      const std::string& present = index == Entry::Missing ? base.TextName : base.IndexName;
      problems.push_back(Where(missing) + ": missing, while " + LeafOf(present) + " is there");
    }
    return problems;
  }
  for (const std::string& name : {base.IndexName, base.TextName}) {
    if (IsReadOnly(name)) problems.push_back(Where(name) + ": read-only, so quimail stops with error 5 when it opens it");
    if (const dos::Refusal refusal = dos::InPlaceRefusal(name, dos::Links::Follow); refusal != dos::Refusal::None) {
      problems.push_back(Where(name) + ": " + std::string(dos::RefusalText(refusal)) +
                         ", so quimail leaves the board alone");
    }
  }
  CheckBothFiles(base, problems);
  return problems;
}

std::vector<std::string> MailDirectoryProblems(std::string_view message_path, const records::BoardRecord& board,
                                               std::int32_t number) {
  if (board.NetType != 1) return {};
  const std::string& dir = board.NetMailPath;
  if (dir.empty()) return {mail::NoMailDirectoryText(number)};
  if (dir.back() != '\\') {
    return {"netmail " + ShownText(dir) + " does not end in a backslash: quimail joins the file names to it as it is"};
  }
  switch (EntryOf(dir)) {
    case Entry::Missing: return {Where(dir) + ": the mail directory is missing"};
    case Entry::File: return {Where(dir) + ": not a directory"};
    case Entry::Directory: break;
  }
  std::vector<std::string> problems;
  if (board::HasHalfDonePurge(dir)) {
    problems.push_back(Where(dir + std::string(board::PurgeMarkerName)) +
                       ": a half-done PURGE; the next quimail run on this directory finishes it");
  }
  if (dos::Exists(dir + std::string(board::MarkWorkName))) {
    problems.push_back(Where(dir + std::string(board::MarkWorkName)) +
                       ": a work file of the mark left by a stop; the next quimail run removes it");
  }
  const std::string mark = dir + std::string(board::HighWaterName);
  const board::MarkState state = board::InspectMark(dir);
  switch (state.Condition) {
    case board::MarkCondition::SymbolicLink:
      problems.push_back(Where(mark) + ": a symbolic link, which quimail never follows: it leaves the board alone");
      return problems;
    case board::MarkCondition::HardLink:
      problems.push_back(Where(mark) + ": a hard link (the file has another name too), which quimail never "
                                       "writes through: it leaves the board alone");
      return problems;
    case board::MarkCondition::NotAFile:
      problems.push_back(Where(mark) + ": not a plain file, which quimail never opens: it leaves the board alone");
      return problems;
    case board::MarkCondition::Missing:
      if (!board::HasHalfDonePurge(dir)) {
        problems.push_back(Where(mark) + ": missing (the first TOSS or SCAN makes it; PURGE needs it)");
      }
      return problems;
    case board::MarkCondition::Damaged:
    case board::MarkCondition::Sound: break;
  }
  if (IsReadOnly(mark)) {
    problems.push_back(Where(mark) + ": read-only, so quimail stops with error 5 when it opens it");
    return problems;
  }
  const std::vector<board::MessageFile> files = board::ListMessageFiles(dir);
  const board::MarkTrust trust = board::TrustOf(state, files);
  // The entries that the next TOSS would set aside.
  const std::uint16_t start = trust != board::MarkTrust::Trusted ? 0
                              : state.Condition == board::MarkCondition::Sound ? state.Value
                                                                                : 1;
  for (const board::MessageFile& file : files) {
    if (file.Number == 0 || file.Number <= start) continue;
    if (const std::string_view reason = board::SetAsideReason(file); !reason.empty()) {
      problems.push_back(Where(dir + file.Name) + ": " + std::string(reason) + "; the next TOSS sets it aside as " +
                         board::SetAsideName(file.Name));
    }
  }
  if (trust == board::MarkTrust::Trusted) return problems;
  const std::string what = trust == board::MarkTrust::Damaged
                               ? std::to_string(state.Size) + (state.Size == 1 ? " byte" : " bytes") +
                                     ", not the 2 of the mark: damaged"
                               : "holds " + std::to_string(state.Value) + ", above every file present: stale";
  const board::ExchangeRecord record = board::ExchangeRecord::Load(message_path, board.BaseName);
  problems.push_back(Where(mark) + ": " + what +
                     (record.AnswersFor(dir, files)
                          ? "; TOSS takes the files the board's record of exchanged messages has not seen"
                          : "; the board's record of exchanged messages cannot say which files were taken in, so "
                            "TOSS leaves the board alone until the mark is set (q-boards set N mark NUMBER)"));
  return problems;
}

std::vector<std::string> ReadOnlyListProblems(std::string_view config_name, std::string_view boards_name) {
  std::vector<std::string> problems;
  for (const std::string_view name : {config_name, boards_name}) {
    if (IsReadOnly(name)) {
      problems.push_back(Where(name) + ": read-only, so quimail, which opens it for writing, says it is not found");
    }
  }
  return problems;
}

Writers WritersOf(std::string_view home) { return {dos::RunningUser(), dos::TreeOwner(home)}; }

namespace {

std::string Octal(mode_t mode) {
  std::string text = "0000";
  for (std::size_t i = 4; i-- > 0; mode >>= 3) text[i] = static_cast<char>('0' + (mode & 07));
  return text;
}

std::string Owned(const dos::EntryOwner& entry) {
  return dos::UserName(entry.User) + ":" + dos::GroupName(entry.Group) + ", mode " + Octal(entry.Mode);
}

}  // namespace

std::vector<std::string> WriteProblems(std::string_view dos_name, const Writers& writers) {
  const std::optional<dos::EntryOwner> entry = dos::OwnerOf(dos_name);
  if (!entry) return {};
  std::vector<std::string> problems;
  const std::string what = entry->Directory ? "no file can be made or removed in it" : "it cannot be written";
  if (!dos::MayWrite(*entry, writers.Runner)) {
    problems.push_back(Where(dos_name) + ": " + what + " by you (" + dos::UserName(writers.Runner.Id) + "): " +
                       Owned(*entry));
  }
  if (const std::optional<dos::HostUser>& owner = writers.TreeOwner) {
    if (owner->Id != writers.Runner.Id && !dos::MayWrite(*entry, *owner)) {
      problems.push_back(Where(dos_name) + ": " + what + " by the tree's owner (" + dos::UserName(owner->Id) +
                         "), whom DOSBox and root's quimail runs act as: " + Owned(*entry));
    }
    if (entry->User != owner->Id) {
      problems.push_back(Where(dos_name) + ": owned by " + dos::UserName(entry->User) + ", not by the tree's owner " +
                         dos::UserName(owner->Id) + " (chown " + dos::UserName(owner->Id) + ":" +
                         dos::GroupName(owner->Group) + " " + dos::HostPath(dos_name) + ")");
    }
  }
  return problems;
}

std::vector<std::string> WrittenFilesOf(std::string_view message_path, const records::BoardRecord& board) {
  std::vector<std::string> names;
  if (mail::IsValidBaseName(board.BaseName)) {
    const mail::BoardBase base = mail::BoardNames(message_path, board.BaseName);
    names = {base.IndexName, base.TextName};
  }
  if (board.NetType == 1 && !board.NetMailPath.empty() && board.NetMailPath.back() == '\\') {
    names.push_back(board.NetMailPath);
    names.push_back(board.NetMailPath + std::string(board::HighWaterName));
  }
  return names;
}

std::vector<std::string> MessagePathProblems(std::string_view message_path) {
  if (message_path.empty() || EntryOf(message_path) == Entry::Directory) return {};
  return {"MessagePath " + Where(message_path) + ": the directory of the message bases is missing"};
}

}  // namespace boards
