// Line-by-line copies between the block message file, the exchange file
// MSGDUMP.MSG and the import's work file, over open text files.
#pragma once

#include <string_view>

#include "dos/file.h"

namespace msgblock {

// Writes the text of block `name` of `messages` into `dump`: the rest of
// the opening line and every line after it, each with a line end, and the
// part before the closing "}" without one. False when no line begins with
// the name (nothing is written then).
bool CopyBlockText(dos::TextFile& messages, dos::TextFile& dump, std::string_view name);

// Copies `messages` into `work` with block `name` replaced: the header line
// becomes the name, " {" and the first line of `dump`, the further lines of
// `dump` follow, then "}" and what followed the old block's closing "}".
// False when no line begins with the name (`work` then holds a partial copy).
bool CopyWithNewBlock(dos::TextFile& messages, dos::TextFile& dump, dos::TextFile& work,
                      std::string_view name);

}  // namespace msgblock
