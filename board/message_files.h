// The stored message files of a network mail directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/filesystem.h"
#include "dos/held_directory.h"

namespace board {

struct MessageFile {
  std::string Name;     // name and extension as the directory holds them
  std::uint16_t Number;  // MessageNumber of the name; 0: no stored message number
  std::uint8_t Attributes = 0;  // DOS attributes as listed
  dos::EntryKind Kind = dos::EntryKind::File;  // the entry itself, a link not followed
  std::int64_t Modified = 0;  // when its data last changed, seconds since 1970
  std::int64_t Size = 0;      // bytes (a link's target's); -1 when listed without details
};

// Why TOSS sets the listed entry aside (as <number>.BAD) instead of reading
// it: a symbolic link, anything else that is no plain file, or a file
// shorter than the 190-byte header (when its size was listed); empty when
// it is read. (An entry may still turn out unreadable or short when it is
// opened.)
std::string_view SetAsideReason(const MessageFile& file);

// The message number of a file name: the part before ".MSG" read as a
// number (leading blanks, a '+', decimal digits or '$' and hexadecimal
// ones), 1 to 65535. A name that is not a number, or whose value lies
// outside 0..65535 ("70000.MSG", "-3.MSG"), is no stored message and gets
// 0: it is never tossed and never moves the mark, where its low 16 bits
// would.
std::uint16_t MessageNumber(std::string_view file_name);

// The name a stored message file is set aside under: its base name with the
// extension ".BAD" ("12.MSG" gives "12.BAD").
std::string SetAsideName(std::string_view file_name);

// Every file matching dir + "*.MSG" in any letter case (read-only, hidden
// and system files too; directories left out), in the directory's order.
std::vector<MessageFile> ListMessageFiles(std::string_view dir);

// A network mail directory held open for one operation: listed, and its
// files opened and deleted, through the open directory. Where it cannot be
// held open, the files go by their full names.
class MailDirectory {
 public:
  explicit MailDirectory(std::string_view dir);
  // ListMessageFiles of the directory; without `details` the files get only
  // their names, numbers and kinds (for reading or deleting them: their
  // sizes show when they are opened).
  std::vector<MessageFile> List(bool details = true);
  // Deletes the listed file whatever its attributes (a link goes, never
  // its target); FileNotFound when it is gone already.
  [[nodiscard]] dos::DosError TryDelete(const MessageFile& file);
  dos::HeldDirectory& Held() { return held_; }
  // The directory part of dir + "*.MSG" expanded (ExpandedMessageDir).
  const std::string& Expanded() const { return expanded_; }

 private:
  std::string dir_;
  std::string expanded_;
  std::string pattern_;  // the name part of the expanded pattern
  dos::HeldDirectory held_;
};

// The directory part of the expanded pattern dir + "*.MSG", ending in a
// backslash, to which a listed name is appended.
std::string ExpandedMessageDir(std::string_view dir);

// "Tossing 12.MSG", "Purging 12.MSG": the verb and the name, cut to the 24
// characters of the board table's operation cell (host names can be long).
std::string FileOperationText(std::string_view verb, std::string_view name);

// The files in the order tossing takes them: ascending message number, equal
// numbers by name; the files numbered 0 come last, by name.
void SortForToss(std::vector<MessageFile>& files);

}  // namespace board
