#include "initializer/build_inputs.h"

#include "dos/clock.h"
#include "dos/filesystem.h"
#include "initializer/date_time_text.h"

namespace initializer {

std::string WorkingDirectory() {
  // DOS reports directory names in upper case; only a..z change, so bytes
  // of other host names (UTF-8, say) are stored as they are.
  std::string directory = dos::CurrentDirectory();
  for (char& ch : directory) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return directory;
}

std::string InitialSysOpPassword() {
  const std::optional<std::string> setting = dos::GetEnv("QUI_SYSOP_PASSWORD");
  if (!setting || setting->empty()) return std::string(ShippedSysOpPassword);
  return *setting;
}

BuildInputs GatherInputs() {
  const dos::DateTime now = dos::Now();
  return {WorkingDirectory(), DateText(now), TimeText(now), InitialSysOpPassword()};
}

}  // namespace initializer
