#include "news/wildmat.h"

namespace news {
namespace {

// One bracket expression at the start of `pattern` ("[...]"): whether it
// matches `c`, and its length in `used`; false with used 0 when unclosed.
bool MatchesSet(std::string_view pattern, char c, std::size_t& used) {
  std::size_t at = 1;
  const bool negated = at < pattern.size() && pattern[at] == '^';
  if (negated) ++at;
  bool found = false;
  bool first = true;
  for (; at < pattern.size() && (first || pattern[at] != ']'); ++at, first = false) {
    if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
      found = found || (c >= pattern[at] && c <= pattern[at + 2]);
      at += 2;
    } else {
      found = found || c == pattern[at];
    }
  }
  if (at >= pattern.size()) {
    used = 0;
    return false;
  }
  used = at + 1;
  return found != negated;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
      continue;
    }
    bool step = false;
    std::size_t used = 1;
    if (p < pattern.size()) {
      if (pattern[p] == '?') {
        step = true;
      } else if (pattern[p] == '[') {
        step = MatchesSet(pattern.substr(p), name[n], used);
        if (used == 0) {
          used = 1;
          step = name[n] == '[';
        }
      } else if (pattern[p] == '\\' && p + 1 < pattern.size()) {
        used = 2;
        step = pattern[p + 1] == name[n];
      } else {
        step = pattern[p] == name[n];
      }
    }
    if (step) {
      p += used;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildmat(std::string_view wildmat, std::string_view name) {
  bool matched = false;
  std::size_t at = 0;
  while (at <= wildmat.size()) {
    std::size_t end = wildmat.find(',', at);
    if (end == std::string_view::npos) end = wildmat.size();
    std::string_view pattern = wildmat.substr(at, end - at);
    const bool negated = !pattern.empty() && pattern.front() == '!';
    if (negated) pattern.remove_prefix(1);
    if (MatchesPattern(pattern, name)) matched = !negated;
    at = end + 1;
  }
  return matched;
}

}  // namespace news
