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

}  // namespace mail
