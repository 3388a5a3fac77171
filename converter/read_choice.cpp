#include "converter/read_choice.h"

#include <cstdint>

#include "console/console.h"

namespace converter {

char ReadChoice(std::string_view allowed) {
  for (;;) {
    std::uint8_t key = console::ReadKey();
    if (key == 0) {
      // An extended key: its scan code follows and must not count as a key.
      console::ReadKey();
      continue;
    }
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    const char ch = static_cast<char>(key);
    if (allowed.find(ch) == std::string_view::npos) continue;
    console::Write(std::string_view(&ch, 1));
    console::LineEnd();
    return ch;
  }
}

}  // namespace converter
