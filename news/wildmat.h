// RFC 3977 wildmats: comma-separated patterns of * ? [...] and \, each
// negated by a leading '!'; the last pattern that matches decides.
#pragma once

#include <string_view>

namespace news {

bool MatchesWildmat(std::string_view wildmat, std::string_view name);

}  // namespace news
