// DefaultSystemConfig: the defaults that the initializer writes into
// QUILLATE.DAT, as tables by offset. Every byte not named here stays 0.
#include <array>

#include "records/codec.h"
#include "records/default_table.h"
#include "records/path_text.h"
#include "records/system_config.h"

namespace records {

namespace {

// Texts whose role the BBS program gives them; the shipped values only need
// the right form: six upper-case letters, six letters and a digit, ten digits.
constexpr std::string_view Text512Default = "QUILLA";
constexpr std::string_view Text575Default = "QUILLA1";
constexpr std::string_view Text2661Default = "0000000000";

constexpr FieldDefault FixedDefaults[] = {
    DefaultText(427, 30, "Quillarine SysOp"),  // SysOpName
    DefaultText(458, 30, "Quillarine BBS"),    // BBSName
    DefaultText(489, 12, "201-123-4567"),      // BBSPhone
    DefaultWord(502, 780),   DefaultWord(504, 960),  DefaultByte(510, 1),
    DefaultText(512, 20, Text512Default),      DefaultText(575, 20, Text575Default),
    DefaultByte(709, 1),     DefaultByte(710, 1),    DefaultWord(713, 60),
    DefaultByte(715, 1),     DefaultByte(719, 1),    DefaultByte(722, 1),
    // AccessConditions 1..18 at 723 + 21 * (k - 1).
    DefaultText(723, 20, "s255"),  DefaultText(744, 20, "s250"),  DefaultText(765, 20, "s230"),
    DefaultText(786, 20, "s230"),  DefaultText(807, 20, "s250"),  DefaultText(828, 20, "s255"),
    DefaultText(849, 20, "s11"),   DefaultText(870, 20, "s11"),   DefaultText(891, 20, "s100"),
    DefaultText(912, 20, "s100"),  DefaultText(933, 20, "s100"),  DefaultText(954, 20, "s100"),
    DefaultText(975, 20, "s50"),   DefaultText(996, 20, "s230"),  DefaultText(1017, 20, "s255"),
    DefaultText(1038, 20, "s200"), DefaultText(1059, 20, "s255"), DefaultText(1080, 20, "s21"),
    DefaultByte(1101, 1),    DefaultByte(1102, 1),   DefaultByte(1105, 20),
    DefaultByte(1106, 50),   DefaultByte(1107, 3),   DefaultByte(1108, 15),
    DefaultByte(1109, 50),   DefaultByte(1110, 4),   DefaultByte(1111, 4),
    DefaultByte(1112, 3),    DefaultWord(1113, 10),  DefaultWord(1115, 100),
    DefaultByte(1117, 7),    DefaultByte(1119, 80),  DefaultByte(1120, 25),
    DefaultByte(1122, 1),    DefaultByte(1123, 1),   DefaultWord(1125, 2),
    DefaultWord(1127, 5),
    DefaultByte(2469, 1),    DefaultByte(2470, 3),   DefaultByte(2471, 10),
    DefaultByte(2472, 100),  DefaultWord(2486, 500), DefaultWord(2488, 100),
    DefaultByte(2490, 20),   DefaultByte(2491, 20),  DefaultByte(2492, 20),
    DefaultByte(2493, 20),   DefaultWord(2501, 100), DefaultByte(2534, 100),
    DefaultByte(2535, 100),  DefaultText(2543, 30, "Quillarine User"),
    DefaultText(2574, 8, "TOP"),  DefaultText(2583, 8, "BULLET"),
    DefaultByte(2601, 1),    DefaultByte(2602, 1),   DefaultWord(2607, 2),
    DefaultWord(2658, 9999), DefaultText(2661, 10, Text2661Default),
    DefaultWord(2672, 1),    DefaultByte(2674, 1),   DefaultByte(2675, 1),
    DefaultByte(2676, 50),   DefaultByte(2677, 3),   DefaultByte(2678, 2),
    DefaultByte(2680, 1),    DefaultByte(2681, 3),   DefaultByte(2682, 3),
    DefaultByte(2683, 1),    DefaultByte(2684, 1),   DefaultByte(2686, 1),
    DefaultWord(2687, 1),    DefaultText(2689, 20, "s150"),
    DefaultByte(2710, 1),    DefaultWord(2711, 1),   DefaultWord(2713, 2),
};

// One archiver entry of 137 bytes; its command texts are string[25].
struct ArchiverDefault {
  std::uint8_t Leading;
  std::string_view Extension, List, Add, Extract, Test, Comment;
  std::int16_t Number;
};

constexpr std::size_t ArchiversOffset = 1129;
constexpr std::size_t ArchiverSize = 137;
constexpr std::size_t CommandWidth = 25;
constexpr std::size_t ArjEntry = 6;  // entry 7, counted from 0

constexpr std::array<ArchiverDefault, 8> ArchiverDefaults = {{
    {1, "ZIP", "PKUNZIP -v @F", "PKZIP -aex @F @I", "PKUNZIP @F @I", "PKUNZIP -t @F", "PKZIP -z @F", 0},
    {0, "ARC", "PKUNPAK -v @F", "PKPAK a @F @I", "PKUNPAK @F @I", "PKUNPAK -t @F", "PKPAK x @F", 0},
    {0, "PAK", "PAK v @F", "PAK a @F @I", "PAK e @F @I", "PAK t @F", "", -1},
    {0, "LZH", "LHARC v @F", "LHARC a @F @I", "LHARC e @F @I", "LHARC t @F", "", 0},
    {0, "ZOO", "DONT_KNOW", "ZOO aP: @F @I", "ZOO x @F @I", "ZOO xNd @F", "ZOO cA @F", 0},
    {0, "DWC", "DWC v @F", "DWC a @F @I", "DWC x @F @I", "DWC t @F", "", 0},
    {0, "ARJ", "ARJ l @F", "ARJ a @F @I", "ARJ e @F @I", "ARJ t @F", "", 0},  // comment composed
    {0, "", "", "", "", "", "", 0},
}};

void StoreArchiver(ByteSpan image, std::size_t offset, const ArchiverDefault& entry) {
  PutU8(image, offset, entry.Leading);
  PutString(image, offset + 1, 3, entry.Extension);
  PutString(image, offset + 5, CommandWidth, entry.List);
  PutString(image, offset + 31, CommandWidth, entry.Add);
  PutString(image, offset + 57, CommandWidth, entry.Extract);
  PutString(image, offset + 83, CommandWidth, entry.Test);
  PutString(image, offset + 109, CommandWidth, entry.Comment);
  PutI16(image, offset + 135, entry.Number);
}

// ARJ's comment command: "-z" names the file that holds the comment. The
// full form with the working directory rarely fits the 25 characters, and a
// path cut short would name a file that is not there; the short form names
// COMMENT1.TXT relative to the BBS home, where the BBS runs its archivers.
std::string ArjCommentCommand(std::string_view working_directory) {
  std::string full = "ARJ c @F -z" + JoinDirectory(working_directory, "\\comment1.txt");
  return full.size() <= CommandWidth ? full : std::string("ARJ c @F -zCOMMENT1.TXT");
}

void StoreDirectories(ByteSpan image, std::string_view working_directory) {
  for (const PathField& path : DefaultSystemConfigPaths(working_directory)) {
    PutString(image, path.Offset, path.Width, path.Text);
  }
}

}  // namespace

std::vector<PathField> DefaultSystemConfigPaths(std::string_view working_directory) {
  return {
      {"SystemPath", 0, 60, JoinDirectory(working_directory, "\\SYSTEM\\")},
      {"TextPath", 61, 60, JoinDirectory(working_directory, "\\TEXT\\")},
      {"MessagePath", 122, 60, JoinDirectory(working_directory, "\\MSGS\\")},
      {"MenuPath", 183, 60, JoinDirectory(working_directory, "\\MENUS\\")},
      {"COMMENT1.TXT path", 2225, 80, JoinDirectory(working_directory, "\\COMMENT1.TXT")},
  };
}

SystemConfig DefaultSystemConfig(std::string_view working_directory, std::string_view date_text) {
  std::array<std::uint8_t, SystemConfig::Size> image{};
  StoreDirectories(image, working_directory);
  ApplyDefaults(image, FixedDefaults);
  for (std::size_t k = 0; k < ArchiverDefaults.size(); ++k) {
    StoreArchiver(image, ArchiversOffset + ArchiverSize * k, ArchiverDefaults[k]);
  }
  PutString(image, ArchiversOffset + ArchiverSize * ArjEntry + 109, CommandWidth,
            ArjCommentCommand(working_directory));
  PutString(image, 2592, 8, date_text);
  return SystemConfig::Decode(image);
}

}  // namespace records
