#include "records/config_location.h"

#include <optional>

#include "dos/filesystem.h"

namespace records {

std::string SystemConfigName() {
  const std::string home = BbsHomeName();
  return home.empty() ? "QUILLATE.DAT" : home + "\\QUILLATE.DAT";
}

std::string BbsHomeName() { return dos::GetEnv("QUI").value_or(""); }

std::string BoardListName(const SystemConfig& config) { return config.SystemPath + "BOARDS.DAT"; }

}  // namespace records
