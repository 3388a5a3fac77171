#include "records/config_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(ConfigLocationTests, QuillateDatIsFoundThroughQui) {
  const struct {
    std::optional<std::string> qui;
    std::string expected;
  } cases[] = {
      {std::nullopt, "QUILLATE.DAT"},
      {"", "QUILLATE.DAT"},
      {"C:\\BBS", "C:\\BBS\\QUILLATE.DAT"},
      // The value is used as it is: a final backslash stays and doubles.
      {"C:\\BBS\\", "C:\\BBS\\\\QUILLATE.DAT"},
      {"/srv/bbs", "/srv/bbs\\QUILLATE.DAT"},
  };
  for (const auto& [qui, expected] : cases) {
    if (qui) {
      ::setenv("QUI", qui->c_str(), 1);
    } else {
      ::unsetenv("QUI");
    }
    EXPECT_EQ(records::SystemConfigName(), expected) << (qui ? *qui : "(unset)");
  }
  ::unsetenv("QUI");
}

}  // namespace
