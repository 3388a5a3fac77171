// What the defaults of a builder depend on: the working directory, the
// clock and the initial SysOp password setting.
#pragma once

#include <string>
#include <string_view>

#include "initializer/data_files.h"

namespace initializer {

// The password the SysOp's record gets when QUI_SYSOP_PASSWORD is not set.
// The BBS keeps passwords in plain text; the README asks the SysOp to set
// the variable or change the password at once.
constexpr std::string_view ShippedSysOpPassword = "BRANE";

// The current directory of the current drive as DOS reports it, letters
// a..z in upper case ("C:\BBS\SUB.DIR" for /srv/bbs/c/bbs/sub.dir, "C:\" at
// a drive's root, the host path with backslashes off the drives).
std::string WorkingDirectory();

// QUI_SYSOP_PASSWORD, or the shipped password when it is unset or empty
// (an empty password would leave the SysOp account open). Stored cut to 20.
std::string InitialSysOpPassword();

// The inputs of a builder, read now; date and time come from one clock reading.
BuildInputs GatherInputs();

}  // namespace initializer
