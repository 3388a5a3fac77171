// User names as the BBS's callers expect them compared: the letters without
// regard to case. USER.LST and the message bases keep names in CP437; the
// network gives them in UTF-8. A name is compared in its folded CP437 form:
// every ASCII and Latin-1 capital made small (the accented capitals of CP437,
// Ç Ä Å É Æ Ö Ü Ñ, are among them), so "jürgen", "JÜRGEN" and "Jürgen" are
// one name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace news {

// The CP437 byte with its letter made small; any other byte as it is.
std::uint8_t FoldCp437(std::uint8_t byte);

// A CP437 name folded byte by byte.
std::string FoldedCp437(std::string_view cp437_name);

// UTF-8 text in CP437; nullopt when it is not valid UTF-8 or holds a control
// character or one that CP437 does not have (no stored text can match it).
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// A UTF-8 name in folded CP437, nullopt as for Utf8ToCp437; a Latin-1 capital
// that CP437 lacks (À) stands for its small letter (à), which it has.
std::optional<std::string> FoldedCp437FromUtf8(std::string_view utf8_name);

// True when the UTF-8 name and the CP437 name are one name but for the case
// of their letters; an empty name matches nothing.
bool SameUserName(std::string_view utf8_name, std::string_view cp437_name);

// CP437 text shown as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace news
