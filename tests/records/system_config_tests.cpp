#include "records/system_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/golden_files.h"
#include "records/golden_image.h"

namespace {

using records::SystemConfig;

static_assert(SystemConfig::Size == 2872);

std::vector<std::uint8_t> Bytes(const SystemConfig& config) {
  const auto encoded = config.Encode();
  return {encoded.begin(), encoded.end()};
}

TEST(SystemConfigTests, DefaultRecordMatchesTheLayoutTable) {
  const auto built = Bytes(records::DefaultSystemConfig("C:\\BBS", "06/02/95"));
  const auto expected = golden::SystemConfigFile("C:\\BBS", "06/02/95");
  ASSERT_EQ(built.size(), 2872u);
  EXPECT_EQ(golden::FirstDifference(built, expected), -1);
}

TEST(SystemConfigTests, DefaultPathsFromTheWorkingDirectory) {
  struct Case {
    const char* directory;
    std::string system_path, message_path, comment_path, arj_comment;
  };
  const std::string long_dir = "C:\\" + std::string(50, 'D');  // 53 characters
  const Case cases[] = {
      {"C:\\BBS", "C:\\BBS\\SYSTEM\\", "C:\\BBS\\MSGS\\", "C:\\BBS\\COMMENT1.TXT", "ARJ c @F -zCOMMENT1.TXT"},
      // At a drive's root the backslashes fold into one.
      {"C:\\", "C:\\SYSTEM\\", "C:\\MSGS\\", "C:\\COMMENT1.TXT", "ARJ c @F -zCOMMENT1.TXT"},
      // The host root: the full comment command fits and is kept.
      {"\\", "\\SYSTEM\\", "\\MSGS\\", "\\COMMENT1.TXT", "ARJ c @F -z\\comment1.txt"},
      {long_dir.c_str(), (long_dir + "\\SYSTEM\\").substr(0, 60), (long_dir + "\\MSGS\\").substr(0, 60),
       long_dir + "\\COMMENT1.TXT", "ARJ c @F -zCOMMENT1.TXT"},
  };
  for (const auto& [directory, system_path, message_path, comment_path, arj_comment] : cases) {
    const SystemConfig config = records::DefaultSystemConfig(directory, "01/01/00");
    EXPECT_EQ(config.SystemPath, system_path) << directory;
    EXPECT_EQ(config.MessagePath, message_path) << directory;
    const auto bytes = config.Encode();
    EXPECT_EQ(std::string(bytes.begin() + 2226, bytes.begin() + 2226 + bytes[2225]), comment_path) << directory;
    EXPECT_EQ(std::string(bytes.begin() + 2061, bytes.begin() + 2061 + bytes[2060]), arj_comment) << directory;
  }
  EXPECT_NE(records::DefaultSystemConfig(long_dir, "01/01/00").SystemPath.back(), '\\');
}

TEST(SystemConfigTests, DecodeReadsTheNamedFields) {
  golden::Image image(2872);
  image.Text(0, "D:\\Q\\SYS\\").Text(61, "T").Text(122, "D:\\Q\\M\\").Text(183, "N");
  image.Text(427, "Op").Text(458, "Board").Text(489, "555");
  const SystemConfig config = SystemConfig::Decode(image.Bytes());
  EXPECT_EQ(config.SystemPath, "D:\\Q\\SYS\\");
  EXPECT_EQ(config.TextPath, "T");
  EXPECT_EQ(config.MessagePath, "D:\\Q\\M\\");
  EXPECT_EQ(config.MenuPath, "N");
  EXPECT_EQ(config.SysOpName, "Op");
  EXPECT_EQ(config.BBSName, "Board");
  EXPECT_EQ(config.BBSPhone, "555");
}

TEST(SystemConfigTests, EncodeStoresChangedPathsCut) {
  SystemConfig config = records::DefaultSystemConfig("C:\\BBS", "06/02/95");
  config.MessagePath = std::string(70, 'M');
  const auto bytes = config.Encode();
  EXPECT_EQ(bytes[122], 60);
  EXPECT_EQ(bytes[182], 'M');
  EXPECT_EQ(bytes[183], 13);  // MenuPath's length byte untouched
}

}  // namespace
