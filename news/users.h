// The BBS's users as the news server checks their logins: USER.LST, read
// again whenever it changes, so that a password changed in the BBS works at
// once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace news {

class UserDirectory {
 public:
  explicit UserDirectory(std::filesystem::path user_list);

  // The user's UserName as stored (CP437 shown as UTF-8) when `name`
  // (compared without regard to case) and `password` (exactly) match a
  // record; nullopt otherwise. Takes the same time for a known and an
  // unknown name.
  std::optional<std::string> Verify(std::string_view name, std::string_view password);

  // Why nobody can log in, when the last Verify could not read USER.LST
  // ("/bbs/USER.LST cannot be read (No such file or directory): nobody can
  // log in"); empty while it could. The server logs it once when it appears.
  std::string Problem() const;

 private:
  struct State;
  std::filesystem::path user_list_;
  std::shared_ptr<State> state_;
};

}  // namespace news
