#include "mail/message_dir.h"

#include <algorithm>
#include <tuple>

#include "dos/filesystem.h"
#include "mail/text.h"

namespace mail {

namespace {

constexpr std::string_view Pattern = "*.MSG";

std::string_view BaseName(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

constexpr std::int32_t HighestNumber = 65535;

}  // namespace

std::int16_t MessageNumber(std::string_view file_name) {
  const std::string_view base = BaseName(file_name);
  const std::int32_t value = TextToLong(base);
  return value < 0 || value > HighestNumber ? 0 : TextToInt(base);
}

std::string SetAsideName(std::string_view file_name) {
  std::string name(BaseName(file_name));
  name.append(".BAD");
  return name;
}

std::vector<MessageFile> ListMessageFiles(std::string_view dir) {
  std::string pattern(dir);
  pattern.append(Pattern);
  std::vector<MessageFile> files;
  for (dos::DirEntry& entry : dos::FindAll(dos::ExpandPath(pattern), dos::attr::AnyFile)) {
    if (entry.IsDirectory()) continue;
    const std::int16_t number = MessageNumber(entry.name);
    files.push_back({std::move(entry.name), number, entry.attributes, entry.kind});
  }
  return files;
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
  auto key = [](const MessageFile& file) {
    const bool numbered = file.Number > 0;
    return std::make_tuple(!numbered, numbered ? file.Number : 0, std::string_view(file.Name));
  };
  std::stable_sort(files.begin(), files.end(),
                   [&](const MessageFile& a, const MessageFile& b) { return key(a) < key(b); });
}

}  // namespace mail
