// Fuzz target: an article as POST hands it to the post reader. It is either
// refused with a reason or read into what a board stores: CP437 lines with
// no control byte, a subject and a recipient with none and no blank at
// either end, newsgroups trimmed, references in angle brackets.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "news/post_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasControl(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

bool IsTrimmed(std::string_view text) { return text.empty() || (text.front() != ' ' && text.back() != ' '); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view article(reinterpret_cast<const char*>(data), size);
  try {
    const news::PostedMessage post = news::ReadPost(article);
    Check(!post.newsgroups.empty());
    for (const std::string& group : post.newsgroups) {
      Check(!group.empty() && IsTrimmed(group) && group.find(',') == std::string::npos);
      Check(group.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    Check(!HasControl(post.subject) && IsTrimmed(post.subject));
    Check(!HasControl(post.to_name) && IsTrimmed(post.to_name));
    for (const std::string& id : post.references) Check(id.size() >= 2 && id.front() == '<' && id.back() == '>');
    for (const std::string& line : post.lines) Check(!HasControl(line));
  } catch (const news::PostError& error) {
    Check(error.what()[0] != '\0');
  }
  return 0;
}
