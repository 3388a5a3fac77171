#include "records/system_config.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "records/golden_image.h"

namespace {

using records::SystemConfig;

static_assert(SystemConfig::Size == 2872);

std::vector<std::uint8_t> Bytes(const SystemConfig& config) {
  const auto encoded = config.Encode();
  return {encoded.begin(), encoded.end()};
}

// One archiver entry as its row in the layout: offset, leading byte, the six texts, number.
void Archiver(golden::Image& image, std::size_t at, std::uint8_t leading, const char* extension,
              const char* list, const char* add, const char* extract, const char* test, const char* comment,
              std::uint16_t number) {
  image.Byte(at, leading).Text(at + 1, extension).Text(at + 5, list).Text(at + 31, add);
  image.Text(at + 57, extract).Text(at + 83, test).Text(at + 109, comment).Word(at + 135, number);
}

// QUILLATE.DAT as built in C:\BBS on 06/02/95, from the record's layout table.
std::vector<std::uint8_t> ExpectedInBbs() {
  golden::Image image(2872);
  image.Text(0, "C:\\BBS\\SYSTEM\\").Text(61, "C:\\BBS\\TEXT\\").Text(122, "C:\\BBS\\MSGS\\");
  image.Text(183, "C:\\BBS\\MENUS\\").Text(427, "Quillarine SysOp").Text(458, "Quillarine BBS");
  image.Text(489, "201-123-4567").Word(502, 780).Word(504, 960).Byte(510, 1);
  image.Text(512, "QUILLA").Text(575, "QUILLA1");
  image.Byte(709, 1).Byte(710, 1).Word(713, 60).Byte(715, 1).Byte(719, 1).Byte(722, 1);
  const char* access[18] = {"s255", "s250", "s230", "s230", "s250", "s255", "s11", "s11", "s100",
                            "s100", "s100", "s100", "s50", "s230", "s255", "s200", "s255", "s21"};
  for (std::size_t k = 0; k < 18; ++k) image.Text(723 + 21 * k, access[k]);
  image.Byte(1101, 1).Byte(1102, 1).Byte(1105, 20).Byte(1106, 50).Byte(1107, 3).Byte(1108, 15);
  image.Byte(1109, 50).Byte(1110, 4).Byte(1111, 4).Byte(1112, 3).Word(1113, 10).Word(1115, 100);
  image.Byte(1117, 7).Byte(1119, 80).Byte(1120, 25).Byte(1122, 1).Byte(1123, 1);
  image.Word(1125, 2).Word(1127, 5);
  Archiver(image, 1129, 1, "ZIP", "PKUNZIP -v @F", "PKZIP -aex @F @I", "PKUNZIP @F @I", "PKUNZIP -t @F",
           "PKZIP -z @F", 0);
  Archiver(image, 1266, 0, "ARC", "PKUNPAK -v @F", "PKPAK a @F @I", "PKUNPAK @F @I", "PKUNPAK -t @F",
           "PKPAK x @F", 0);
  Archiver(image, 1403, 0, "PAK", "PAK v @F", "PAK a @F @I", "PAK e @F @I", "PAK t @F", "", 0xFFFF);
  Archiver(image, 1540, 0, "LZH", "LHARC v @F", "LHARC a @F @I", "LHARC e @F @I", "LHARC t @F", "", 0);
  Archiver(image, 1677, 0, "ZOO", "DONT_KNOW", "ZOO aP: @F @I", "ZOO x @F @I", "ZOO xNd @F", "ZOO cA @F", 0);
  Archiver(image, 1814, 0, "DWC", "DWC v @F", "DWC a @F @I", "DWC x @F @I", "DWC t @F", "", 0);
  Archiver(image, 1951, 0, "ARJ", "ARJ l @F", "ARJ a @F @I", "ARJ e @F @I", "ARJ t @F",
           "ARJ c @F -zCOMMENT1.TXT", 0);
  image.Text(2225, "C:\\BBS\\COMMENT1.TXT");
  image.Byte(2469, 1).Byte(2470, 3).Byte(2471, 10).Byte(2472, 100).Word(2486, 500).Word(2488, 100);
  image.Byte(2490, 20).Byte(2491, 20).Byte(2492, 20).Byte(2493, 20).Word(2501, 100);
  image.Byte(2534, 100).Byte(2535, 100).Text(2543, "Quillarine User").Text(2574, "TOP");
  image.Text(2583, "BULLET").Text(2592, "06/02/95").Byte(2601, 1).Byte(2602, 1).Word(2607, 2);
  image.Word(2658, 9999).Text(2661, "0000000000").Word(2672, 1);
  image.Byte(2674, 1).Byte(2675, 1).Byte(2676, 50).Byte(2677, 3).Byte(2678, 2).Byte(2680, 1);
  image.Byte(2681, 3).Byte(2682, 3).Byte(2683, 1).Byte(2684, 1).Byte(2686, 1).Word(2687, 1);
  image.Text(2689, "s150").Byte(2710, 1).Word(2711, 1).Word(2713, 2);
  return image.Bytes();
}

TEST(SystemConfigTests, DefaultRecordMatchesTheLayoutTable) {
  const auto built = Bytes(records::DefaultSystemConfig("C:\\BBS", "06/02/95"));
  const auto expected = ExpectedInBbs();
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

TEST(SystemConfigTests, DecodeKeepsEveryByteAndReadsTheNamedFields) {
  std::vector<std::uint8_t> bytes(2872);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[0] = 4;
  bytes[122] = 2;
  const SystemConfig config = SystemConfig::Decode(bytes);
  EXPECT_EQ(config.SystemPath, std::string({3 + 7, 3 + 14, 3 + 21, 3 + 28}));
  EXPECT_EQ(config.MessagePath.size(), 2u);
  EXPECT_EQ(Bytes(config), bytes);
}

TEST(SystemConfigTests, DecodeRejectsAWrongSize) {
  for (std::size_t size : {0u, 2871u, 2873u}) {
    std::vector<std::uint8_t> bytes(size);
    EXPECT_THROW(SystemConfig::Decode(bytes), std::invalid_argument) << size;
  }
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
