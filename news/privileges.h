// The news server never serves as root: started as root (to listen on 119 or
// 563), it becomes the BBS tree's owner right after its listeners are open.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace news {

// The BBS tree belongs to root while the server runs as root, or the change
// of user failed; what() says so and names the fix. The server exits 2.
class PrivilegeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Run as root: takes the user id, group id and groups of the owner of
// `bbs_home` for good (root cannot be taken back). Run as another user:
// nothing. Throws PrivilegeError.
void DropToTreeOwner(const std::filesystem::path& bbs_home);

}  // namespace news
