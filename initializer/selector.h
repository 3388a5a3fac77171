// The initializer's one argument: the number of the file to build.
#pragma once

#include <optional>
#include <string_view>

namespace initializer {

// Selector 0 builds every file; 1..17 build one.
constexpr int AllFiles = 0;
constexpr int LastSelector = 17;

// The number formed by the argument's leading characters: blanks, an optional sign
// and the digits that follow ("7" and "7x" give 7, "-1" gives -1). Nullopt
// when no digit leads ("x", "/?", "-"). A very long number stops growing
// instead of overflowing; it is out of the selector range either way.
std::optional<long> LeadingNumber(std::string_view argument);

// The selector of a command line argument, or nullopt when the usage screen is due.
std::optional<int> SelectorOf(std::string_view argument);

}  // namespace initializer
