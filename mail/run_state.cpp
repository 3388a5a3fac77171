#include "mail/run_state.h"

namespace mail {

RunSettings& Settings() {
  static RunSettings settings;
  return settings;
}

RunState& State() {
  static RunState state;
  return state;
}

void RaiseExitStatus(int status) {
  if (status > State().ExitStatus) State().ExitStatus = status;
}

}  // namespace mail
