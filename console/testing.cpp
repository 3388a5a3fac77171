// Test seams of the console: the model alone, scripted keys, recorded pauses.
#include "console/testing.h"

#include "console/console_state.h"

namespace console::testing {

void UseModelOnly(const std::string& keys) { detail::Reset(detail::Mode::ModelOnly, ScriptedKeys(keys)); }

const std::vector<int>& Delays() { return detail::Get().delays; }

std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= Columns; ++column) text += static_cast<char>(Out().At(column, row).ch);
  return text;
}

}  // namespace console::testing
