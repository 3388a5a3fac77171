// The BBS's users as the news server checks their logins: USER.LST, read
// again whenever it changes, so that a password changed in the BBS works at
// once.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace news {

class UserDirectory {
 public:
  // `log` gets one line when USER.LST stops being readable and one when it
  // can be read again, not one per login.
  explicit UserDirectory(std::filesystem::path user_list, std::function<void(const std::string&)> log = {});

  // The user's UserName as stored (CP437 shown as UTF-8) when `name`
  // (compared without regard to case) and `password` (exactly) match a
  // record; nullopt otherwise. Takes the same time for a known and an
  // unknown name.
  std::optional<std::string> Verify(std::string_view name, std::string_view password);

  // Why nobody can log in, when the last Verify could not read USER.LST
  // ("/bbs/USER.LST cannot be read (No such file or directory): nobody can
  // log in"); empty while it could.
  std::string Problem() const;

 private:
  struct State;
  std::filesystem::path user_list_;
  std::function<void(const std::string&)> log_;
  std::shared_ptr<State> state_;
};

}  // namespace news
