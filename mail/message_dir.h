// The stored message files of a network mail directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct MessageFile {
  std::string Name;     // name and extension as the directory holds them
  std::int16_t Number;  // TextToInt of the base name: 0 for names that are not numbers
  std::uint8_t Attributes = 0;  // DOS attributes as listed
};

// The message number of a file name: TextToInt of the part before ".MSG".
std::int16_t MessageNumber(std::string_view file_name);

// Every file matching dir + "*.MSG" in any letter case (read-only, hidden
// and system files too; directories left out), in the directory's order.
std::vector<MessageFile> ListMessageFiles(std::string_view dir);

// The directory part of the expanded pattern dir + "*.MSG", ending in a
// backslash, to which a listed name is appended.
std::string ExpandedMessageDir(std::string_view dir);

// "Tossing 12.MSG", "Purging 12.MSG": the verb and the name, cut to the 24
// characters of the board table's operation cell (host names can be long).
std::string FileOperationText(std::string_view verb, std::string_view name);

// The files in the order tossing takes them: ascending message number, equal
// numbers by the full value of the name and then by name; names that are not
// numbers, and negative numbers, come last, by name.
void SortForToss(std::vector<MessageFile>& files);

}  // namespace mail
