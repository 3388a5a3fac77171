#include "records/path_text.h"

namespace records {

std::string JoinDirectory(std::string_view directory, std::string_view tail) {
  std::string joined(directory);
  if (!joined.empty() && joined.back() == '\\' && !tail.empty() && tail.front() == '\\') {
    tail.remove_prefix(1);
  }
  joined += tail;
  return joined;
}

}  // namespace records
