#include "msgblock/block_copy.h"

#include <optional>
#include <string>

#include "msgblock/block_format.h"

namespace msgblock {
namespace {

// Reads lines up to the first one that begins with the name; at least one
// line is read, and reading at the end gives an empty line. Lines passed
// over go to `passed` when one is given.
std::optional<std::string> FindHeader(dos::TextFile& messages, std::string_view name,
                                      dos::TextFile* passed) {
  do {
    std::string line = messages.ReadLine();
    if (IsHeaderLine(line, name)) return line;
    if (passed != nullptr) passed->WriteLine(line);
  } while (!messages.Eof());
  return std::nullopt;
}

void WritePiece(dos::TextFile& out, const LinePiece& piece) {
  if (piece.Closes) {
    out.Write(piece.Text);
  } else {
    out.WriteLine(piece.Text);
  }
}

// Writes the new block: header, the lines of the dump, the closing brace.
void WriteNewBlock(dos::TextFile& dump, dos::TextFile& work, std::string_view name) {
  work.Write(name);
  work.Write(" {");
  do {
    work.WriteLine(dump.ReadLine());
  } while (!dump.Eof());
  work.Write("}");
}

// Reads past the old block's text and ends the new "}" line with what
// followed the old closing brace.
void SkipOldBlock(dos::TextFile& messages, dos::TextFile& work, const std::string& header) {
  BlockScanner scanner;
  LinePiece piece = scanner.Header(header);
  if (!piece.Closes) {
    do {
      piece = scanner.Body(messages.ReadLine());
    } while (!piece.Closes && !messages.Eof());
  }
  if (piece.Closes) work.WriteLine(piece.After);
}

}  // namespace

bool CopyBlockText(dos::TextFile& messages, dos::TextFile& dump, std::string_view name) {
  const auto header = FindHeader(messages, name, nullptr);
  if (!header) return false;
  BlockScanner scanner;
  LinePiece piece = scanner.Header(*header);
  if (piece.HasText) {
    WritePiece(dump, piece);
    if (piece.Closes) return true;
  }
  do {
    piece = scanner.Body(messages.ReadLine());
    WritePiece(dump, piece);
  } while (!piece.Closes && !messages.Eof());
  return true;
}

bool CopyWithNewBlock(dos::TextFile& messages, dos::TextFile& dump, dos::TextFile& work,
                      std::string_view name) {
  const auto header = FindHeader(messages, name, &work);
  if (!header) return false;
  WriteNewBlock(dump, work, name);
  SkipOldBlock(messages, work, *header);
  do {
    work.WriteLine(messages.ReadLine());
  } while (!messages.Eof());
  return true;
}

}  // namespace msgblock
