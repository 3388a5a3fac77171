#include "mail/pack.h"

#include "dos/filesystem.h"
#include "dos/whole_file.h"
#include "mail/board_screen.h"
#include "mail/index_reader.h"
#include "mail/run_state.h"
#include "mail/text.h"
#include "records/codec.h"

namespace mail {

namespace {


constexpr std::uint8_t LineMarker = 0xFF;  // the first byte of every line record
// Copied index records go to the work file 512 at a time (124 KB, more
// than its buffer window, so they reach the host without another copy).
constexpr std::size_t RecordsPerWrite = 512;

// True when `lines` holds `length` bytes of whole line records (0xFF, the
// length, the text), or is empty for a message without text.
bool WholeLineRecords(std::span<const std::uint8_t> lines, std::int32_t length) {
  if (length <= 0) return lines.empty();
  if (lines.size() != static_cast<std::size_t>(length)) return false;
  std::size_t at = 0;
  while (at + 1 < lines.size() && lines[at] == LineMarker) at += 2 + std::size_t{lines[at + 1]};
  return at == lines.size();
}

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
    if (TestFlag(index.Flags(n), flag::Permanent)) CopyMessage(files, index.Bytes(n));
  }
  for (std::int64_t n = keep_from; n < index.Count(); ++n) {
    if (IsLive(index.Flags(n))) CopyMessage(files, index.Bytes(n));
  }
}

// The work files of one pack (dos::WholeFile): made afresh, and removed on
// a failure or a stop before the board's files are replaced, the index
// work file first (a .MT$ left alone is never taken for a finished pack,
// an .ID$ left alone could be).
struct WorkFiles {
  dos::WholeFile Text;
  dos::WholeFile Index;
};

// Puts the packed files in place. The text goes first: until then the
// board is untouched and the .MT$ beside the .ID$ marks the pack as
// unfinished; after it, the .ID$ alone matches the new text exactly and
// OpenBoardBase finishes the job should we stop before the second rename,
// so from the text's rename on the .ID$ stays whatever happens.
void ReplaceBoardFiles(const BoardBase& base, const BoardWorkNames& names, WorkFiles& work) {
  work.Index.Keep();
  try {
    work.Text.Install(base.TextName, "renaming");
  } catch (const dos::RuntimeError&) {
    // The board's text is the old one: the board is as it was.
    if (!work.Text.Placed()) (void)dos::TryDelete(names.IndexName);
    throw;
  }
  work.Index.Install(base.IndexName, "renaming");
}

// What a pack found and built.
struct PackResult {
  std::int64_t Records = 0;
  bool NeedsPacking = false;
};

// Sizing, verifying and copying into the work files (steps 2 to 7 of a
// pack); the board's own files are only read.
PackResult BuildWorkFiles(const BoardBase& base, const BoardWorkNames& names, WorkFiles& work,
                          std::uint16_t max_messages) {
  dos::RecordFile index_file, text_file;
  index_file.Open(base.IndexName, MessageIndexRecord::Size);
  text_file.Open(base.TextName, 1);
  work.Text.Create(names.TextName, 1);
  work.Index.Create(names.IndexName, MessageIndexRecord::Size);
  dos::RecordFile& index_work = work.Index.Records();
  dos::RecordFile& text_work = work.Text.Records();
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
    WriteCopiedRecords(files);
  }
  index_file.Close();
  text_file.Close();
  // Both work files are whole on the disk before the first rename.
  if (result.NeedsPacking) {
    text_work.Sync();
    index_work.Sync();
  }
  text_work.Close();
  index_work.Close();
  return result;
}

}  // namespace

void CopyMessage(PackFiles& files, std::span<const std::uint8_t> record) {
  constexpr std::size_t TextOffsetAt = 0, TextLengthAt = 4;
  RunState& state = State();
  ++state.BoardTally;
  ShowTally(IntToText(state.BoardTally), ProgressColour);
  const std::int32_t offset = records::GetI32(record, TextOffsetAt);
  const std::int32_t length = records::GetI32(record, TextLengthAt);
  // Lines only grows (it is never cleared before a read), so its bytes are
  // not zero-filled again for every message before they are read over.
  std::vector<std::uint8_t>& lines = files.Lines;
  std::span<const std::uint8_t> text;
  if (length > 0 && offset >= 0 && std::int64_t{offset} + length <= files.Text.SizeBytes()) {
    if (lines.size() < static_cast<std::size_t>(length)) lines.resize(static_cast<std::size_t>(length));
    const auto read = std::span(lines).first(static_cast<std::size_t>(length));
    files.Text.Seek(offset);
    files.Text.Read(read);
    text = read;
  }
  if (!WholeLineRecords(text, length)) {
    // Text that does not end on a line record's end (or that is damaged)
    // is copied a line record at a time, to the end of the record that
    // TextLength reaches into, or to the damage, which stops the pack.
    lines.clear();
    files.Text.Seek(offset);
    while (static_cast<std::int64_t>(lines.size()) < length) AppendTextLineRecord(files.Text, lines);
    text = lines;
  }
  files.TextWork.Write(text);
  std::vector<std::uint8_t>& gathered = files.Records;
  if (gathered.empty()) gathered.reserve(RecordsPerWrite * MessageIndexRecord::Size);
  gathered.insert(gathered.end(), record.begin(), record.end());
  const auto copy = std::span(gathered).last(MessageIndexRecord::Size);
  records::PutI32(copy, TextOffsetAt, static_cast<std::int32_t>(files.TextWorkSize));
  records::PutI32(copy, TextLengthAt, static_cast<std::int32_t>(text.size()));
  files.TextWorkSize += static_cast<std::int64_t>(text.size());
  if (gathered.size() == RecordsPerWrite * MessageIndexRecord::Size) WriteCopiedRecords(files);
}

void WriteCopiedRecords(PackFiles& files) {
  files.IndexWork.Write(files.Records);
  files.Records.clear();
}

void PackBoard(std::string_view message_path, std::string_view base_name, std::uint16_t max_messages) {
  RunState& state = State();
  state.BoardTally = 0;
  ShowOperation("Packing Messages ", ProgressColour);
  ShowTally("0", ProgressColour);
  const BoardBase base = OpenBoardBase(message_path, base_name);
  const BoardWorkNames names = WorkNames(base);
  WorkFiles work;
  const PackResult result = BuildWorkFiles(base, names, work, max_messages);
  if (result.NeedsPacking) {
    ReplaceBoardFiles(base, names, work);
  } else {
    work.Index.Discard();
    work.Text.Discard();
    state.BoardTally = static_cast<std::int32_t>(result.Records);
  }
  ShowOperation("Finished Packing", ProgressColour);
  ShowTally(IntToText(state.BoardTally), ProgressColour);
  state.DoneCount += state.BoardTally;
  state.TotalCount += static_cast<std::int32_t>(result.Records);
}

}  // namespace mail
