#include "news/privileges.h"

namespace news {

// Placeholder until the change of user lands.
void DropToTreeOwner(const std::filesystem::path&) {}

}  // namespace news
