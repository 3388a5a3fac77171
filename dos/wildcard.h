// DOS wildcard matching of host names.
#pragma once

#include <string_view>

namespace dos::detail {

// True when `name` matches the DOS pattern: the name and the pattern are
// compared part by part (before and after the last dot), letter case
// ignored; '*' takes the rest of a part and more, '?' one character or
// none at the end of a part. "*" and "*.*" match every name. Long names
// are matched by the pattern as written ("*.MSG" takes "NOTES.MSG" and
// "12.msg", not "12.msgx").
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace dos::detail
