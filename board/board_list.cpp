#include "board/board_list.h"

#include <array>

#include "records/config_location.h"

namespace board {

std::optional<ListFailure> TryOpenBoardList(BoardList& list, dos::Access config_access, dos::Access boards_access) {
  const std::string config_name = records::SystemConfigName();
  dos::RecordFile config_file;
  if (const dos::DosError error = config_file.TryOpen(config_name, records::SystemConfig::Size, config_access);
      error != dos::DosError::None) {
    return ListFailure{ListFile::Config, config_name, error};
  }
  std::array<std::uint8_t, records::SystemConfig::Size> bytes{};
  config_file.Seek(0);
  config_file.Read(bytes);
  config_file.Close();
  list.Config = records::SystemConfig::Decode(bytes);
  list.BoardsName = records::BoardListName(list.Config);
  if (const dos::DosError error = list.File.TryOpen(list.BoardsName, 1, boards_access);
      error != dos::DosError::None) {
    return ListFailure{ListFile::Boards, list.BoardsName, error};
  }
  return std::nullopt;
}

dos::DosError TryLockBoardList(BoardList& list) { return list.File.TryLockExclusive(); }

std::int32_t BoardCount(const BoardList& list) {
  return static_cast<std::int32_t>(list.File.SizeBytes() / static_cast<std::int64_t>(records::BoardRecord::Size));
}

records::BoardRecord ReadBoard(BoardList& list, std::int32_t number) {
  std::array<std::uint8_t, records::BoardRecord::Size> bytes{};
  list.File.Seek(static_cast<std::int64_t>(number - 1) * static_cast<std::int64_t>(records::BoardRecord::Size));
  list.File.Read(bytes);
  return records::BoardRecord::Decode(bytes);
}

}  // namespace board
