// The texts of the data files (CP437) as the command line shows and takes
// them: UTF-8, each byte as the glyph the PC shows for it, or the raw bytes
// when QUI_CHARSET=cp437, as the other programs write to a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace boards {

// The CP437 text as it is written to standard output.
std::string ShownText(std::string_view cp437);

// A value typed on the command line as CP437 bytes: printable ASCII and
// control characters stand for themselves, every other character for the
// CP437 byte whose glyph it is. nullopt when the value is not UTF-8 or holds
// a character that CP437 does not have. With QUI_CHARSET=cp437 the bytes are
// taken as they are.
std::optional<std::string> TypedText(std::string_view typed);

}  // namespace boards
