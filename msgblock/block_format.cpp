#include "msgblock/block_format.h"

namespace msgblock {

bool IsHeaderLine(std::string_view line, std::string_view name) { return line.starts_with(name); }

LinePiece BlockScanner::Header(std::string_view line) {
  const auto opening = line.find('{');
  if (opening == std::string_view::npos) return LinePiece{};
  open_ = true;
  return Close(line.substr(opening + 1));
}

LinePiece BlockScanner::Body(std::string_view line) {
  if (!open_) {
    const auto opening = line.find('{');
    if (opening != std::string_view::npos) {
      open_ = true;
      line.remove_prefix(opening + 1);
    }
  }
  return Close(line);
}

LinePiece BlockScanner::Close(std::string_view text) {
  LinePiece piece;
  piece.HasText = true;
  const auto closing = text.find('}');
  if (closing == std::string_view::npos) {
    piece.Text = std::string(text);
    return piece;
  }
  piece.Text = std::string(text.substr(0, closing));
  piece.Closes = true;
  piece.After = std::string(text.substr(closing + 1));
  return piece;
}

}  // namespace msgblock
