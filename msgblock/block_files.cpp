#include "msgblock/block_files.h"

#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/whole_file.h"
#include "msgblock/block_copy.h"
#include "msgblock/block_format.h"

namespace msgblock {
namespace {

bool IsSameFile(std::string_view first, std::string_view second) {
  return dos::HostPath(first) == dos::HostPath(second);
}

}  // namespace

ExtractResult ExtractBlock(std::string_view message_file, std::string_view name) {
  dos::TextFile messages;
  messages.OpenRead(message_file);
  if (IsSameFile(message_file, DumpFile)) return ExtractResult::SameFile;
  // MSGDUMP.MSG, perhaps edited since, changes only when the block is
  // found and its text is whole on the disk.
  dos::WholeFile dump;
  dump.CreateText(dos::WorkNameOf(DumpFile));
  const bool found = CopyBlockText(messages, dump.Text(), name);
  messages.Close();
  if (!found) return ExtractResult::NotFound;
  dump.Install(DumpFile);
  return ExtractResult::Extracted;
}

ImportResult ImportBlock(std::string_view message_file, std::string_view name) {
  dos::TextFile messages;
  messages.OpenRead(message_file);
  // Creating the work file would empty a message file of that name.
  if (IsSameFile(message_file, DumpFile) || IsSameFile(message_file, WorkFile)) return ImportResult::SameFile;
  dos::TextFile dump;
  dump.OpenRead(DumpFile);
  // A stop (a failed step, Ctrl-C, SIGTERM) leaves no work file behind; the
  // message file is unchanged up to the one step that replaces it, across
  // file systems too.
  dos::WholeFile work;
  work.CreateText(WorkFile);
  const bool found = CopyWithNewBlock(messages, dump, work.Text(), name);
  messages.Close();
  dump.Close();
  if (!found) return ImportResult::NotFound;
  work.Install(message_file);
  return ImportResult::Replaced;
}

}  // namespace msgblock
