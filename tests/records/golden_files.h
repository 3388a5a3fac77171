// The seventeen data files of a fresh installation as whole-file byte
// images, written from the records' layout tables with golden::Image. They
// are independent of the production builders, which the tests compare
// against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/golden_image.h"

namespace golden {

using File = std::vector<std::uint8_t>;

// `count` copies of `record`, or the records one after another.
inline File Repeat(const File& record, std::size_t count) {
  File file;
  for (std::size_t i = 0; i < count; ++i) file.insert(file.end(), record.begin(), record.end());
  return file;
}
inline File Join(std::initializer_list<File> records) {
  File file;
  for (const File& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

// One archiver entry as its row in the layout: offset, leading byte, the six texts, number.
inline void Archiver(golden::Image& image, std::size_t at, std::uint8_t leading, const char* extension,
              const char* list, const char* add, const char* extract, const char* test, const char* comment,
              std::uint16_t number) {
  image.Byte(at, leading).Text(at + 1, extension).Text(at + 5, list).Text(at + 31, add);
  image.Text(at + 57, extract).Text(at + 83, test).Text(at + 109, comment).Word(at + 135, number);
}

// QUILLATE.DAT built in `dir` (a working directory whose paths fit every field) on `date`.
inline std::vector<std::uint8_t> SystemConfigFile(const std::string& dir, const std::string& date) {
  golden::Image image(2872);
  image.Text(0, dir + "\\SYSTEM\\").Text(61, dir + "\\TEXT\\").Text(122, dir + "\\MSGS\\");
  image.Text(183, dir + "\\MENUS\\").Text(427, "Quillarine SysOp").Text(458, "Quillarine BBS");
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
  image.Text(2225, dir + "\\COMMENT1.TXT");
  image.Byte(2469, 1).Byte(2470, 3).Byte(2471, 10).Byte(2472, 100).Word(2486, 500).Word(2488, 100);
  image.Byte(2490, 20).Byte(2491, 20).Byte(2492, 20).Byte(2493, 20).Word(2501, 100);
  image.Byte(2534, 100).Byte(2535, 100).Text(2543, "Quillarine User").Text(2574, "TOP");
  image.Text(2583, "BULLET").Text(2592, date).Byte(2601, 1).Byte(2602, 1).Word(2607, 2);
  image.Word(2658, 9999).Text(2661, "0000000000").Word(2672, 1);
  image.Byte(2674, 1).Byte(2675, 1).Byte(2676, 50).Byte(2677, 3).Byte(2678, 2).Byte(2680, 1);
  image.Byte(2681, 3).Byte(2682, 3).Byte(2683, 1).Byte(2684, 1).Byte(2686, 1).Word(2687, 1);
  image.Text(2689, "s150").Byte(2710, 1).Word(2711, 1).Word(2713, 2);
  return image.Bytes();
}

// BOARDS.DAT: two boards that differ in five fields.
inline File Board(const char* description, const char* base_name, const char* text95, std::uint16_t net_type,
                  std::uint8_t byte254) {
  Image image(258);
  image.Text(0, description).Text(41, base_name).Text(95, text95).Text(116, "vv").Text(137, "%");
  image.Word(158, 100).Word(182, 0x0F60).Word(188, net_type).Text(190, "Quillarine BBS (201-123-4567)");
  image.Byte(241, 5).Byte(242, 1).Byte(243, 9).Byte(244, 5).Byte(254, byte254).Byte(255, 1).Word(256, 300);
  return image.Bytes();
}
inline File BoardsFile() {
  return Join({Board("Private E-Mail", "PRIVATE", "C0", 0, 0), Board("General Messages", "GENERAL", "C1", 1, 1)});
}

// USER.LST: the SysOp twice.
inline File UserRecord(const std::string& date, const std::string& password) {
  Image image(415);
  image.Text(0, "SYSOP").Text(37, "System Operator").Text(74, password).Text(95, "000-000-0000");
  image.Text(108, "00/00/00").Text(117, date).Text(126, date).Text(135, "System Operator");
  image.Text(166, "x86 or compatible").Text(197, "CHANGE THESE STATS/PW!");
  image.Byte(248, 0x00).Byte(249, 0xE8).Byte(250, 0xF5);
  image.Byte(251, 0xFE).Byte(252, 0xFF).Byte(253, 0xFF).Byte(254, 0x07);
  image.Byte(296, 'M').Word(315, 600).Word(321, 100).Byte(323, 80).Byte(324, 20).Byte(327, 255).Byte(328, 255);
  const std::uint8_t colours[20] = {0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x8F, 0x07,
                                    0x0C, 0x09, 0x0F, 0x0D, 0x0D, 0x0F, 0x0A, 0x05, 0x0E, 0x01};
  for (std::size_t i = 0; i < 20; ++i) image.Byte(329 + i, colours[i]);
  image.Byte(349, 1).Long(357, 0xFFFFFFFF);
  return image.Bytes();
}
inline File UserFile(const std::string& date, const std::string& password) {
  return Repeat(UserRecord(date, password), 2);
}

inline File MacroFile() { return File(964, 0); }

inline File NetworkFile() {
  Image image(248);
  image.Text(0, "Quillarine BBS (201-123-4567)").Byte(244, 1).Byte(245, 1).Byte(247, 1);
  return image.Bytes();
}

inline File ModemFile() {
  Image image(568);
  image.Word(0, 19200).Byte(2, 1).Text(3, "ATZ").Text(84, "ATA").Text(125, "~~~+++~~~ATH0").Text(166, "ATH1M0");
  image.Word(207, 30).Byte(209, 1).Long(210, 19200);
  const char* connect[8] = {"CONNECT",      "CONNECT 1200",  "CONNECT 2400",  "CONNECT 4800",
                            "CONNECT 9600", "CONNECT 14400", "CONNECT 19200", "CONNECT 38400"};
  const char* result[8] = {"ERROR", "BUSY", "NO CARRIER", "OK", "RING", "NO DIALTONE", "NO ANSWER", "VOICE"};
  for (std::size_t k = 0; k < 8; ++k) image.Text(215 + 21 * k, connect[k]).Text(383 + 15 * k, result[k]);
  image.Byte(503, 1).Byte(504, 1);
  return image.Bytes();
}

// UPLOADS.DAT: two areas under `dir` (paths that fit 40 characters).
inline File FileArea(const char* description, const char* dir_name, const std::string& path, const char* access164,
                     const char* access206, std::uint32_t number227) {
  Image image(241);
  image.Text(0, description).Text(41, dir_name).Text(54, path).Text(95, path).Word(136, 2000);
  image.Byte(159, 1).Byte(160, 1).Text(164, access164).Text(206, access206).Long(227, number227);
  return image.Bytes();
}
inline File UploadsFile(const std::string& dir) {
  return Join({FileArea("SysOp Directory", "SYSOP", dir + "\\DLOADS\\SYSOP\\", "s255d255", "s255", 0),
               FileArea("Miscellaneous", "MISC", dir + "\\DLOADS\\MISC\\", "d30", "", 1)});
}

inline File DirFile() { return File(182, 0); }

inline File ZLogFile(const std::string& date) {
  Image today(45), unused(45);
  today.Text(0, date);
  unused.Text(0, "--/--/--");
  return Join({today.Bytes(), unused.Bytes()});
}

inline File EventsFile() {
  Image image(65);
  image.Text(1, "Nightly Events").Byte(32, 0x44).Text(33, "night.bat").Word(54, 1).Word(56, 241);
  image.Byte(58, 1).Word(59, 1).Byte(61, 0x7F);
  return image.Bytes();
}

inline File LastCallFile(const std::string& date) {
  Image image(83);
  image.Text(0, "The Quillarine Team").Text(31, "38400").Text(52, date).Text(61, "00:00").Text(67, "00:00");
  image.Text(73, "0").Byte(78, 1);
  const File first = image.Bytes();
  image.Long(79, 0xFFFFFFFF);
  return Join({first, Repeat(image.Bytes(), 9)});
}

inline File VerboseFile() { return File(810, 0); }

inline File VotingFile() {
  Image image(512);
  image.Text(0, "<< No Question >>").Text(82, "No Comment");
  for (int j = 1; j <= 9; ++j) image.Text(82 + 43 * j, "Selection " + std::to_string(j));
  return Repeat(image.Bytes(), 20);
}

inline File ShortMessageFile(const std::string& date, const std::string& time) {
  Image image(163);
  image.Text(0, "Quillarine BBS System Initialized On " + date + " At " + time + ".").Word(161, 1);
  return image.Bytes();
}

inline File RumorFile(const std::string& date) {
  Image image(145);
  image.Text(0, "Quillarine Init!").Text(21, "The Quillarine Team").Text(58, date);
  image.Text(67, "|01Q|09u|03i|11l|15l|11a|03r|09i|01ne |15- |14Pure Excellence.");
  return image.Bytes();
}

inline File NuvFile() {
  Image image(371);
  image.Text(0, "<< No User >>");
  return Repeat(image.Bytes(), 20);
}

inline File OneLinerFile() {
  Image image(4096);
  image.Text(0, "Quillarine - The Wave Of The Future");
  for (std::size_t i = 1; i < 16; ++i) image.Text(256 * i, "END");
  return image.Bytes();
}

inline File LotteryFile(const std::string& date) {
  Image image(2580);
  const std::string line = "Nobody!                            0 Points       " + date;
  for (std::size_t i = 0; i < 10; ++i) image.Text(16 + 256 * i, line);
  return image.Bytes();
}

}  // namespace golden
