#include "news/settings_values.h"

#include <algorithm>
#include <charconv>

namespace news {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || IsLower(c) || (c >= 'A' && c <= 'Z'); }

// Each dot-separated part of `text` is not empty and passes `part_ok`.
template <typename PartOk>
bool AllParts(std::string_view text, PartOk part_ok) {
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || !part_ok(part)) return false;
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

bool IsListenAddress(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view address = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) return false;
  int number = 0;
  std::from_chars(port.data(), port.data() + port.size(), number);
  if (number < 1 || number > 65535) return false;
  if (address.front() == '[') return address.size() > 2 && address.back() == ']';
  return address.find_first_of(":[] ") == std::string_view::npos;
}

bool IsDomainName(std::string_view text) {
  if (text.size() > 253) return false;
  return AllParts(text, [](std::string_view label) {
    return label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(), [](char c) { return IsLetterOrDigit(c) || c == '-'; });
  });
}

bool IsGroupName(std::string_view text) {
  if (text.size() > MaxGroupNameLength) return false;
  return AllParts(text, [](std::string_view component) {
    return std::all_of(component.begin(), component.end(),
                       [](char c) { return IsLower(c) || IsDigit(c) || c == '+' || c == '-' || c == '_'; });
  });
}

std::optional<std::int64_t> ParseBoardNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  std::int64_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

}  // namespace news
