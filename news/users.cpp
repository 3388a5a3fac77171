#include "news/users.h"

namespace news {

struct UserDirectory::State {};

UserDirectory::UserDirectory(std::filesystem::path user_list) : user_list_(std::move(user_list)) {}

// Placeholder until the USER.LST reader lands: nobody logs in.
std::optional<std::string> UserDirectory::Verify(std::string_view, std::string_view) { return std::nullopt; }

}  // namespace news
