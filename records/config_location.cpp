#include "records/config_location.h"

#include <optional>

#include "dos/filesystem.h"

namespace records {

std::string SystemConfigName() {
  const std::optional<std::string> home = dos::GetEnv("QUI");
  if (home && !home->empty()) return *home + "\\QUILLATE.DAT";
  return "QUILLATE.DAT";
}

std::string BoardListName(const SystemConfig& config) { return config.SystemPath + "BOARDS.DAT"; }

}  // namespace records
