#include "news/line_splitter.h"

namespace news {

void LineSplitter::Feed(std::string_view bytes) {
  if (discarding_) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end);
  }
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool LineSplitter::Next(std::size_t limit, std::string& line, bool& too_long) {
  const std::size_t end = buffer_.find('\n', start_);
  if (end == std::string::npos) {
    // Keep at most the limit of the unfinished line; drop the rest of it.
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    if (buffer_.size() > limit) {
      buffer_.resize(limit);
      discarding_ = true;
    }
    return false;
  }
  std::size_t stop = end;
  if (stop > start_ && buffer_[stop - 1] == '\r') --stop;
  line.assign(buffer_, start_, stop - start_);
  too_long = discarding_ || line.size() + 2 > limit;
  if (line.size() + 2 > limit) line.resize(limit >= 2 ? limit - 2 : 0);
  discarding_ = false;
  start_ = end + 1;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return true;
}

void LineSplitter::Clear() {
  buffer_.clear();
  start_ = 0;
  discarding_ = false;
}

}  // namespace news
