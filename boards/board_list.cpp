#include "boards/board_list.h"

#include <array>
#include <span>

#include "boards/stop.h"
#include "dos/filesystem.h"

namespace boards {

BoardList OpenBoardList(dos::Access access) {
  BoardList list;
  if (const std::optional<board::ListFailure> failure = board::TryOpenBoardList(list, dos::Access::Read, access)) {
    const std::string_view file = failure->File == board::ListFile::Config ? "QUILLATE.DAT" : "BOARDS.DAT";
    throw Stop(status::Problems,
               std::string(file) + " not opened: " + dos::DescribeFailure(failure->DosName, failure->Error));
  }
  return list;
}

void LockBoardList(BoardList& list) {
  const dos::DosError error = board::TryLockBoardList(list);
  if (error == dos::DosError::LockViolation) {
    throw Stop(status::Locked, "BOARDS.DAT is locked by another program (a quimail run?): " + Where(list.BoardsName) +
                                   "; nothing changed");
  }
  if (error != dos::DosError::None) dos::Fail(error, "locking", list.BoardsName, list.File.HostPath());
}

std::vector<std::uint8_t> ReadAllBytes(dos::RecordFile& file) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.SizeBytes()));
  file.Seek(0);
  if (!bytes.empty()) file.Read(bytes);
  return bytes;
}

std::int32_t BoardCount(std::size_t file_bytes) {
  return static_cast<std::int32_t>(file_bytes / records::BoardRecord::Size);
}

records::BoardRecord BoardOf(const std::vector<std::uint8_t>& bytes, std::int32_t number,
                             std::string_view boards_name) {
  const std::int32_t count = BoardCount(bytes.size());
  if (number < 1 || number > count) {
    throw Stop(status::Usage, "no board " + std::to_string(number) + " in " + std::string(boards_name) +
                                  ", which holds " + std::to_string(count) + (count == 1 ? " board" : " boards"));
  }
  const std::size_t at = static_cast<std::size_t>(number - 1) * records::BoardRecord::Size;
  return records::BoardRecord::Decode(std::span(bytes).subspan(at, records::BoardRecord::Size));
}

std::string HostOf(std::string_view dos_name) {
  try {
    return dos::HostPath(dos_name);
  } catch (const dos::RuntimeError& error) {
    const std::string full = dos::ExpandPath(dos_name);
    if (error.Error() == dos::DosError::PathNotFound && full.size() > 1 && full[1] == ':') {
      return "drive " + full.substr(0, 2) + " is not mapped in QUI_DRIVES";
    }
    return std::string(dos::DosErrorText(error.Error()));
  }
}

std::string Where(std::string_view dos_name) { return dos::ExpandPath(dos_name) + " (" + HostOf(dos_name) + ")"; }

}  // namespace boards
