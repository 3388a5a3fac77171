// The two halves of a board's message base, the index (.IDX) and the text
// (.MTX), as every program finds them: a base is used only whole, and a
// PACK that stopped between its two renames is finished before anything
// reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace board {

struct BaseFiles {
  std::string IndexName;  // MessagePath + BaseName + ".IDX"
  std::string TextName;   // MessagePath + BaseName + ".MTX"
};

// True when BaseName can name a board's files inside MessagePath: one to
// eight characters, none of them a path separator, a colon, a wildcard or
// a control byte, and not "..".
bool IsValidBaseName(std::string_view base_name);

// The board's names (BaseName upper-cased, a..z only) without touching any
// file.
BaseFiles BaseNames(std::string_view message_path, std::string_view base_name);

// The work files that a PACK builds beside the base (".ID$", ".MT$").
BaseFiles PackWorkNames(const BaseFiles& base);

// The DOS name of the missing half of a half-missing base: exactly one of
// the .IDX and .MTX exists and it is not empty. Such a base is never
// completed with an empty half, into which the other's records would
// point; nullopt when the base is whole or wholly missing.
std::optional<std::string> MissingHalf(const BaseFiles& base);

// True when a PACK stopped between its two renames: the index work file is
// there without the text work file, and its last message ends exactly at
// the end of the (already replaced) text file. Reads only.
bool IsHalfReplaced(const BaseFiles& base);

// Finishes such a PACK: the index work file takes the index file's place.
// True when it did.
bool FinishInterruptedPack(const BaseFiles& base);

}  // namespace board
