// A POSTed article read into what a board stores: the MIME body decoded and
// converted to CP437, the headers the board keeps.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace news {

struct PostedMessage {
  std::vector<std::string> newsgroups;  // the Newsgroups: entries, trimmed
  std::string subject;                  // CP437, not yet cut to the field
  std::string to_name;                  // X-Comment-To: in CP437; empty when absent
  std::vector<std::string> references;  // Message-IDs of References:, oldest first
  std::vector<std::string> lines;       // body lines in CP437, no line ends, flowed lines joined
};

// An article that cannot be stored; what() is the text to send after "441 ".
class PostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `article` is the article as received after the dot-unstuffing: header
// lines, an empty line, the body; lines ended with CRLF. Throws PostError.
PostedMessage ReadPost(std::string_view article);

}  // namespace news
