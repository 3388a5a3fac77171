#include "boards/board_list.h"

#include <array>
#include <span>

#include "boards/stop.h"
#include "dos/filesystem.h"
#include "records/config_location.h"

namespace boards {

BoardList OpenBoardList(dos::Access access) {
  const std::string config_name = records::SystemConfigName();
  dos::RecordFile config_file;
  if (const dos::DosError error = config_file.TryOpen(config_name, records::SystemConfig::Size, dos::Access::Read);
      error != dos::DosError::None) {
    throw Stop(status::Problems, "QUILLATE.DAT not opened: " + dos::DescribeFailure(config_name, error));
  }
  std::array<std::uint8_t, records::SystemConfig::Size> bytes{};
  config_file.Seek(0);
  config_file.Read(bytes);  // a file shorter than one record is run-time error 100, as in quimail
  config_file.Close();
  BoardList list{records::SystemConfig::Decode(bytes), {}, dos::RecordFile()};
  list.BoardsName = records::BoardListName(list.Config);
  if (const dos::DosError error = list.File.TryOpen(list.BoardsName, 1, access); error != dos::DosError::None) {
    throw Stop(status::Problems, "BOARDS.DAT not opened: " + dos::DescribeFailure(list.BoardsName, error));
  }
  return list;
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
