// The environment of the program.
#include <cstdlib>
#include <string>

#include "dos/filesystem.h"

namespace dos {

std::optional<std::string> GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace dos
