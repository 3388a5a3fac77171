#include "news/settings.h"

namespace news {

// Placeholder until the TOML reader lands: every setting at its default.
Settings LoadSettings(const std::filesystem::path&) { return Settings{}; }

BoardKind KindOf(const Settings& settings, int board_number, bool networked) {
  if (settings.hidden_boards.contains(board_number)) return BoardKind::Hidden;
  if (settings.anonymous_boards.contains(board_number)) return BoardKind::Anonymous;
  if (settings.private_boards.contains(board_number)) return BoardKind::Private;
  if (settings.public_boards.contains(board_number)) return BoardKind::Public;
  return networked ? BoardKind::Public : BoardKind::Private;
}

}  // namespace news
