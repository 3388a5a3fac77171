#include "news/board_append.h"

#include <stdexcept>

namespace news {

// Placeholder until the board append lands.
AppendOutcome AppendToBoard(const BoardFiles&, const NewBoardMessage&, std::int64_t&) {
  throw std::runtime_error("posting is not available yet");
}

}  // namespace news
