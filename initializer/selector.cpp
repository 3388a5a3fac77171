#include "initializer/selector.h"

#include <climits>

namespace initializer {

std::optional<long> LeadingNumber(std::string_view argument) {
  std::size_t at = argument.find_first_not_of(' ');  // leading blanks are skipped
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (at < argument.size() && (argument[at] == '+' || argument[at] == '-')) {
    negative = argument[at] == '-';
    ++at;
  }
  const std::size_t digits_start = at;
  long value = 0;
  for (; at < argument.size() && argument[at] >= '0' && argument[at] <= '9'; ++at) {
    if (value < LONG_MAX / 10) value = value * 10 + (argument[at] - '0');
  }
  if (at == digits_start) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int> SelectorOf(std::string_view argument) {
  const std::optional<long> number = LeadingNumber(argument);
  if (!number || *number < AllFiles || *number > LastSelector) return std::nullopt;
  return static_cast<int>(*number);
}

}  // namespace initializer
