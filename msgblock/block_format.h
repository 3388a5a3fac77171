// The external block message file: named blocks of text, each found by a
// header line that begins with the block's name. The text opens after the
// first "{" (on the header line or a later one) and closes at the first "}"
// after that; what follows the "}" on its line lies outside the block.
#pragma once

#include <string>
#include <string_view>

namespace msgblock {

// The default block message file and the exchange file.
constexpr std::string_view DefaultMessageFile = "QUILLATE.MSG";
constexpr std::string_view DumpFile = "MSGDUMP.MSG";

// True when `line` begins with exactly the characters of `name` (letter case
// counts); a line shorter than the name never matches, an empty name
// matches every line.
bool IsHeaderLine(std::string_view line, std::string_view name);

// What one line of a block gives.
struct LinePiece {
  bool HasText = false;  // false only for a header line without "{"
  std::string Text;      // the block's text on this line
  bool Closes = false;   // the closing "}" is on this line
  std::string After;     // what follows the closing "}" (when Closes)
};

// Follows one block line by line, from its header line to its closing line.
class BlockScanner {
 public:
  // The header line: the text after its first "{", if any.
  LinePiece Header(std::string_view line);
  // A later line: before the block opens, its part up to the first "{" is
  // dropped with the brace; the first "}" closes the block.
  LinePiece Body(std::string_view line);

 private:
  LinePiece Close(std::string_view text);
  bool open_ = false;
};

}  // namespace msgblock
