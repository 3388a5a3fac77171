// The two block operations over file names: extraction into MSGDUMP.MSG and
// import from it, with the crash-safe replacement of the message file.
#pragma once

#include <string>
#include <string_view>

namespace msgblock {

// The import's work file, in the current directory.
constexpr std::string_view WorkFile = "QUITEMP.$$$";

enum class ExtractResult { Extracted, NotFound, SameFile };

// Copies block `name` of `message_file` into MSGDUMP.MSG, written whole
// (MSGDUMP.MS$ renamed over it) once the block is found. NotFound, and any
// failure, leave MSGDUMP.MSG as it was; SameFile (the message file is
// MSGDUMP.MSG itself) touches nothing. Failing file operations throw
// dos::RuntimeError; a missing message file stops before MSGDUMP.MSG.
ExtractResult ExtractBlock(std::string_view message_file, std::string_view name);

enum class ImportResult { Replaced, NotFound, SameFile };

// Replaces the text of block `name` of `message_file` by MSGDUMP.MSG, built
// in QUITEMP.$$$. NotFound leaves the message file unchanged and removes
// QUITEMP.$$$, as does any failure and a stop signal; SameFile (the message file is MSGDUMP.MSG or QUITEMP.$$$
// itself) touches nothing. At every moment the message file holds either
// its old or its new content, whole.
ImportResult ImportBlock(std::string_view message_file, std::string_view name);

}  // namespace msgblock
