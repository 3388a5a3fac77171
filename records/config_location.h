// Where the programs find the BBS's configuration: QUILLATE.DAT in the BBS
// home that the environment variable QUI names, BOARDS.DAT in the
// configuration's SystemPath.
#pragma once

#include <string>

#include "records/system_config.h"

namespace records {

// QUI followed by "\QUILLATE.DAT" when QUI is set and not empty (the value
// used as it is: no separator removed or added), else "QUILLATE.DAT" in the
// current directory.
std::string SystemConfigName();

// The BBS home, the directory of SystemConfigName(): QUI when it is set and
// not empty, else empty (the current directory).
std::string BbsHomeName();

// SystemPath + "BOARDS.DAT", joined as they are.
std::string BoardListName(const SystemConfig& config);

}  // namespace records
