// Composition of the DOS directory texts stored in the data files.
#pragma once

#include <string>
#include <string_view>

namespace records {

// Joins a working directory ("C:\BBS", or "C:\" at a drive's root) and a
// tail that starts with a backslash ("\SYSTEM\"). At a drive's root the two
// backslashes would meet; they are folded into one, so "C:\" and "\SYSTEM\"
// give "C:\SYSTEM\" rather than "C:\\SYSTEM\".
std::string JoinDirectory(std::string_view directory, std::string_view tail);

}  // namespace records
