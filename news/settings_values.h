// The forms of the settings file's texts: listening addresses, the domain,
// group names and the board numbers of [names].
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace news {

constexpr std::size_t MaxGroupNameLength = 80;

// "ADDRESS:PORT": an address (an IPv6 one in brackets, "[::1]:119") and a
// port from 1 to 65535.
bool IsListenAddress(std::string_view text);

// Labels of ASCII letters, digits and '-' (not at either end), joined by
// dots; at most 253 characters. Built addresses and Message-IDs end in it, so
// nothing else may reach a header.
bool IsDomainName(std::string_view text);

// A newsgroup name: components of a-z, 0-9, '+', '-' and '_' joined by
// dots, none empty, at most MaxGroupNameLength characters.
bool IsGroupName(std::string_view text);

// A [names] key: decimal digits only ("2", "02"); nullopt otherwise or when
// it does not fit.
std::optional<std::int64_t> ParseBoardNumber(std::string_view text);

}  // namespace news
