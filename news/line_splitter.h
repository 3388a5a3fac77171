// Splits what a client sends into lines (LF or CRLF ended), holding at most
// one line's worth of bytes: a line longer than the limit is cut and marked,
// the rest of it dropped as it arrives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace news {

class LineSplitter {
 public:
  void Feed(std::string_view bytes);
  // The next whole line without its line end, when there is one. `limit`
  // counts the line with its CRLF; a longer line comes cut to the limit
  // with `too_long` set.
  bool Next(std::size_t limit, std::string& line, bool& too_long);
  // Bytes of a line not yet ended are waiting.
  bool Partial() const { return !buffer_.empty() || discarding_; }
  void Clear();

 private:
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins in buffer_
  bool discarding_ = false;  // the current line went past the limit
};

}  // namespace news
