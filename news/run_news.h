// q-news from its command line to its exit status.
#pragma once

#include <span>
#include <string>

namespace news {

// Runs the server with the arguments after the program name; returns the
// exit status.
int RunNews(std::span<const std::string> words);

}  // namespace news
