#include "board/message_files.h"

#include <algorithm>

#include "dos/filesystem.h"

namespace board {

namespace {

constexpr std::string_view Pattern = "*.MSG";
constexpr std::uint32_t HighestNumber = 65535;

std::string_view BaseName(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::uint16_t MessageNumber(std::string_view file_name) {
  std::string_view text = BaseName(file_name);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const bool hex = !text.empty() && text.front() == '$';
  if (hex) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, hex);
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (value > HighestNumber) return 0;
  }
  return static_cast<std::uint16_t>(value);
}

std::string_view SetAsideReason(const MessageFile& file) {
  constexpr std::int64_t HeaderSize = 190;
  if (file.Kind == dos::EntryKind::Link) return "a symbolic link, never followed";
  if (file.Kind != dos::EntryKind::File) return "not a plain file";
  if (file.Size >= 0 && file.Size < HeaderSize) return "shorter than its 190-byte header";
  return {};
}

std::string SetAsideName(std::string_view file_name) {
  std::string name(BaseName(file_name));
  name.append(".BAD");
  return name;
}

namespace {

std::vector<MessageFile> FilesOf(std::vector<dos::DirEntry> entries) {
  std::vector<MessageFile> files;
  files.reserve(entries.size());
  for (dos::DirEntry& entry : entries) {
    if (entry.IsDirectory()) continue;
    const std::uint16_t number = MessageNumber(entry.name);
    files.push_back({std::move(entry.name), number, entry.attributes, entry.kind, entry.modified, entry.size});
  }
  return files;
}

}  // namespace

std::vector<MessageFile> ListMessageFiles(std::string_view dir) { return MailDirectory(dir).List(); }

MailDirectory::MailDirectory(std::string_view dir) : dir_(dir) {
  std::string pattern(dir);
  pattern.append(Pattern);
  const std::string expanded = dos::ExpandPath(pattern);
  const std::size_t separator = expanded.find_last_of("\\/");
  expanded_ = separator == std::string::npos ? std::string() : expanded.substr(0, separator + 1);
  pattern_ = expanded.substr(separator == std::string::npos ? 0 : separator + 1);
  if (!expanded_.empty()) (void)held_.Open(expanded_);
}

std::vector<MessageFile> MailDirectory::List(bool details) {
  if (held_.IsOpen()) return FilesOf(held_.FindFiles(pattern_, details));
  return FilesOf(dos::FindAll(expanded_ + pattern_, dos::attr::AnyFile));
}

dos::DosError MailDirectory::TryDelete(const MessageFile& file) {
  if (held_.IsOpen()) return held_.TryDelete(file.Name);
  // The dos layer clears a symbolic link's own attributes and deletes the
  // link, never touching the file it points to. Attributes that are
  // already clear need no call.
  const std::string path = expanded_ + file.Name;
  dos::DosError error = dos::DosError::None;
  if (file.Attributes != 0) error = dos::TrySetAttributes(path, 0);
  if (error == dos::DosError::None) error = dos::TryDelete(path);
  return error;
}

std::string ExpandedMessageDir(std::string_view dir) {
  std::string pattern(dir);
  pattern.append(Pattern);
  std::string expanded = dos::ExpandPath(pattern);
  const std::size_t separator = expanded.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : expanded.substr(0, separator + 1);
}

std::string FileOperationText(std::string_view verb, std::string_view name) {
  constexpr std::size_t OperationWidth = 24;
  std::string text(verb);
  text.append(" ");
  text.append(name);
  return text.substr(0, OperationWidth);
}

void SortForToss(std::vector<MessageFile>& files) {
  // Sorted as small keys (numbered first, by number; names only where the
  // numbers are equal; the listed order last), then moved into place once.
  struct Key {
    std::uint32_t rank;  // 1..65535 for a number, 65536 for none
    std::uint32_t at;    // its place in the listing
  };
  std::vector<Key> keys;
  keys.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    keys.push_back({files[i].Number > 0 ? files[i].Number : 65536u, static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (const int order = files[a.at].Name.compare(files[b.at].Name); order != 0) return order < 0;
    return a.at < b.at;
  });
  std::vector<MessageFile> sorted;
  sorted.reserve(files.size());
  for (const Key& key : keys) sorted.push_back(std::move(files[key.at]));
  files = std::move(sorted);
}

}  // namespace board
