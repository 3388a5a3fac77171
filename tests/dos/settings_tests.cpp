// The check of the DOS layer's settings that every program makes before it
// touches a file: each malformed entry is named, every usable form passes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dos/settings.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

class SettingsTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
    Put("plain.dat", "x");
  }
};

struct SettingCase {
  std::string drives;    // "@" stands for the test root
  std::string new_case;  // empty: unset
  std::optional<std::string> problem;
};

std::string WithRoot(std::string text, const std::string& root) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size())) {
    text.replace(at, 1, root);
  }
  return text;
}

TEST_F(SettingsTest, MalformedEntriesAreNamedAndUsableFormsPass) {
  const SettingCase cases[] = {
      {"", "", std::nullopt},
      {"C=@/c", "", std::nullopt},
      {"c=@/c;D=@/d/", "", std::nullopt},
      {";C=@/c;;D=@/d;", "", std::nullopt},
      {"C=/", "", std::nullopt},
      {"C=@/c", "upper", std::nullopt},
      {"C=@/c", "UPPER", std::nullopt},
      {"C=@/c", "lower", std::nullopt},
      {"C:/srv/bbs", "", "QUI_DRIVES entry \"C:/srv/bbs\" is not LETTER=/absolute/host/directory: ':' stands where '=' belongs"},
      {"C=srv/bbs", "", "QUI_DRIVES entry \"C=srv/bbs\" is not LETTER=/absolute/host/directory: the host directory does not begin with '/'"},
      {"C = /srv", "", "QUI_DRIVES entry \"C = /srv\" is not LETTER=/absolute/host/directory: no '=' right after the drive letter"},
      {"CD=/srv", "", "QUI_DRIVES entry \"CD=/srv\" is not LETTER=/absolute/host/directory: no '=' right after the drive letter"},
      {"3=/srv", "", "QUI_DRIVES entry \"3=/srv\" is not LETTER=/absolute/host/directory: it does not begin with a drive letter"},
      {"=/srv", "", "QUI_DRIVES entry \"=/srv\" is not LETTER=/absolute/host/directory: it does not begin with a drive letter"},
      {"C=", "", "QUI_DRIVES entry \"C=\" is not LETTER=/absolute/host/directory: no host directory after '='"},
      {"C=@/c;D:@/d", "", "QUI_DRIVES entry \"D:@/d\" is not LETTER=/absolute/host/directory: ':' stands where '=' belongs"},
      {"C=@/c,D=@/d", "", "QUI_DRIVES entry \"C=@/c,D=@/d\" holds a ',' where ';' separates the entries"},
      {"C=@/c;c=@/d", "", "QUI_DRIVES entry \"c=@/d\": drive C: is given twice (first \"C=@/c\"); keep one"},
      {"C=@/missing", "", "QUI_DRIVES entry \"C=@/missing\": no such file or directory"},
      {"C=@/c ", "", "QUI_DRIVES entry \"C=@/c \": no such file or directory"},
      {"C=@/plain.dat", "", "QUI_DRIVES entry \"C=@/plain.dat\": not a directory"},
      {"C=@/c", "uper", "QUI_NEWCASE value \"uper\" is neither upper nor lower"},
      {"C=@/c", "yes", "QUI_NEWCASE value \"yes\" is neither upper nor lower"},
      // QUI_DRIVES is named first.
      {"C=srv", "uper", "QUI_DRIVES entry \"C=srv\" is not LETTER=/absolute/host/directory: the host directory does not begin with '/'"},
  };
  for (const auto& c : cases) {
    const std::string drives = WithRoot(c.drives, Root());
    ::setenv("QUI_DRIVES", drives.c_str(), 1);
    if (c.new_case.empty()) {
      ::unsetenv("QUI_NEWCASE");
    } else {
      ::setenv("QUI_NEWCASE", c.new_case.c_str(), 1);
    }
    std::optional<std::string> expected = c.problem;
    if (expected) expected = WithRoot(*expected, Root());
    EXPECT_EQ(dos::SettingsProblem(), expected) << drives << " / " << c.new_case;
  }
}

}  // namespace
}  // namespace dos_test
