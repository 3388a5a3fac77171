#include "mail/pack.h"

#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "mail/index_reader.h"
#include "mail/run_state.h"
#include "mail/text.h"

namespace mail {

namespace {


bool IsLive(std::uint16_t flags) { return !TestFlag(flags, flag::Deleted); }

// The oldest record of the range whose live messages all survive: the
// newest `max_messages` live ones reach back to it.
std::int64_t SizeKeptRange(IndexReader& index, std::uint16_t max_messages) {
  std::int64_t keep_from = index.Count() - 1;
  std::int64_t counted = 0;
  while (counted < max_messages && keep_from >= 0) {
    if (IsLive(index.Flags(keep_from))) ++counted;
    --keep_from;
  }
  return keep_from + 1;
}

bool HasDeleted(IndexReader& index) {
  for (std::int64_t n = 0; n < index.Count(); ++n) {
    if (!IsLive(index.Flags(n))) return true;
  }
  return false;
}

// Older range: only Permanent messages (even deleted ones); kept range:
// every live message.
void CopyKeptMessages(IndexReader& index, std::int64_t keep_from, PackFiles& files) {
  for (std::int64_t n = 0; n < keep_from; ++n) {
    if (TestFlag(index.Flags(n), flag::Permanent)) CopyMessage(files, index.Record(n));
  }
  for (std::int64_t n = keep_from; n < index.Count(); ++n) {
    if (IsLive(index.Flags(n))) CopyMessage(files, index.Record(n));
  }
}

// A work file that will take a board file's place is on the disk before
// any rename.
void CloseWorkFile(dos::RecordFile& file, bool keep) {
  if (keep) file.Sync();
  file.Close();
}

// After a failure before the board's files are replaced (a full disk, a
// damaged text file), the board is as it was and the half-built work files
// would only take room: they go, the index work file first.
void RemoveWorkFiles(const BoardWorkNames& work) {
  (void)dos::TryDelete(work.IndexName);
  (void)dos::TryDelete(work.TextName);
}

// Puts the packed files in place. The text goes first: until then the
// board is untouched and the .MT$ beside the .ID$ marks the pack as
// unfinished; after it, the .ID$ alone matches the new text exactly and
// OpenBoardBase finishes the job should we stop before the second rename.
void ReplaceBoardFiles(const BoardBase& base, const BoardWorkNames& work) {
  if (const dos::DosError error = dos::TryReplace(work.TextName, base.TextName); error != dos::DosError::None) {
    // While the .MT$ is there the board's text is the old one: the board is
    // as it was and the work files can go.
    if (dos::Exists(work.TextName)) RemoveWorkFiles(work);
    dos::Fail(error, "renaming", work.TextName);
  }
  dos::Replace(work.IndexName, base.IndexName);
}

// The index work file goes first: a .MT$ left alone is never taken for a
// finished pack, an .ID$ left alone could be.
void DeleteWorkFiles(const BoardWorkNames& work) {
  dos::Delete(work.IndexName);
  dos::Delete(work.TextName);
}

// What a pack found and built.
struct PackResult {
  std::int64_t Records = 0;
  bool NeedsPacking = false;
};

// Sizing, verifying and copying into the work files (steps 2 to 7 of a
// pack); the board's own files are only read.
PackResult BuildWorkFiles(const BoardBase& base, const BoardWorkNames& work, std::uint16_t max_messages) {
  dos::RecordFile index_file, text_file, index_work, text_work;
  index_file.Open(base.IndexName, MessageIndexRecord::Size);
  text_file.Open(base.TextName, 1);
  text_work.Create(work.TextName, 1);
  index_work.Create(work.IndexName, MessageIndexRecord::Size);
  IndexReader index(index_file);
  PackResult result;
  result.Records = std::int64_t{base.LastIndex} + 1;

  ShowOperation("Sizing Message Files", ProgressColour);
  const bool over_limit = result.Records > max_messages;
  const std::int64_t keep_from = over_limit ? SizeKeptRange(index, max_messages) : 0;
  ShowOperation("Verifying Message Files", ProgressColour);
  result.NeedsPacking = over_limit || HasDeleted(index);
  ShowOperation("Packing Message Files", ProgressColour);
  if (result.NeedsPacking) {
    PackFiles files{text_file, index_work, text_work};
    CopyKeptMessages(index, keep_from, files);
  }
  index_file.Close();
  text_file.Close();
  CloseWorkFile(text_work, result.NeedsPacking);
  CloseWorkFile(index_work, result.NeedsPacking);
  return result;
}

}  // namespace

void CopyMessage(PackFiles& files, MessageIndexRecord record) {
  RunState& state = State();
  ++state.BoardTally;
  ShowTally(IntToText(state.BoardTally), ProgressColour);
  files.Text.Seek(record.TextOffset);
  // The message's line records are copied as they are, in one write.
  std::vector<std::uint8_t>& lines = files.Lines;
  lines.clear();
  while (static_cast<std::int64_t>(lines.size()) < record.TextLength) AppendTextLineRecord(files.Text, lines);
  files.TextWork.Write(lines);
  const auto copied = static_cast<std::int64_t>(lines.size());
  record.TextOffset = static_cast<std::int32_t>(files.TextWorkSize);
  record.TextLength = static_cast<std::int32_t>(copied);
  files.TextWorkSize += copied;
  files.IndexWork.Write(record.Encode());
}

void PackBoard(std::string_view message_path, std::string_view base_name, std::uint16_t max_messages) {
  RunState& state = State();
  state.BoardTally = 0;
  ShowOperation("Packing Messages ", ProgressColour);
  ShowTally("0", ProgressColour);
  const BoardBase base = OpenBoardBase(message_path, base_name);
  const BoardWorkNames work = WorkNames(base);
  PackResult result;
  try {
    result = BuildWorkFiles(base, work, max_messages);
  } catch (const dos::RuntimeError&) {
    RemoveWorkFiles(work);
    throw;
  }
  if (result.NeedsPacking) {
    ReplaceBoardFiles(base, work);
  } else {
    DeleteWorkFiles(work);
    state.BoardTally = static_cast<std::int32_t>(result.Records);
  }
  ShowOperation("Finished Packing", ProgressColour);
  ShowTally(IntToText(state.BoardTally), ProgressColour);
  state.DoneCount += state.BoardTally;
  state.TotalCount += static_cast<std::int32_t>(result.Records);
}

}  // namespace mail
