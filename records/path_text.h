// Composition of the DOS directory texts stored in the data files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace records {

// Joins a working directory ("C:\BBS", or "C:\" at a drive's root) and a
// tail that starts with a backslash ("\SYSTEM\"). At a drive's root the two
// backslashes would meet; they are folded into one, so "C:\" and "\SYSTEM\"
// give "C:\SYSTEM\" rather than "C:\\SYSTEM\".
std::string JoinDirectory(std::string_view directory, std::string_view tail);

// A path text that a default record composes from the working directory,
// and the string field that holds it. A text longer than the field is
// stored cut to its first Width characters.
struct PathField {
  std::string_view Name;  // the field's name ("SystemPath"), or what it holds
  std::size_t Offset = 0;  // of the field's length byte
  std::size_t Width = 0;   // characters the field holds
  std::string Text;        // the whole text, before the field cuts it
  bool Fits() const { return Text.size() <= Width; }
  std::string Stored() const { return Text.substr(0, Width); }
};

}  // namespace records
