#include "initializer/build_inputs.h"

#include "dos/clock.h"
#include "dos/filesystem.h"
#include "initializer/date_time_text.h"

namespace initializer {

std::string WorkingDirectory() { return dos::CurrentDirectory(); }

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
