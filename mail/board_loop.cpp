#include "mail/board_loop.h"

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "mail/board_screen.h"
#include "mail/text.h"

namespace mail {

namespace {

// The configuration and the open board list, held for the whole loop.
struct LoadedConfig {
  records::SystemConfig Config;
  dos::RecordFile Boards;
};

std::string ConfigFileName() {
  const std::optional<std::string> home = dos::GetEnv("QUI");
  if (home && !home->empty()) return *home + "\\QUILLATE.DAT";
  return "QUILLATE.DAT";
}

// A missing file and one that cannot be opened for writing (read-only)
// give the same message and end the run before any board.
std::optional<LoadedConfig> LoadConfig() {
  dos::RecordFile config_file;
  if (config_file.TryOpen(ConfigFileName(), records::SystemConfig::Size) != dos::DosError::None) {
    ShowBoardLine(" QUILLATE.DAT file not found", FailureColour);
    State().AbortRequested = true;
    return std::nullopt;
  }
  std::array<std::uint8_t, records::SystemConfig::Size> bytes{};
  config_file.Seek(0);
  config_file.Read(bytes);
  config_file.Close();
  LoadedConfig loaded{records::SystemConfig::Decode(bytes), dos::RecordFile()};
  if (loaded.Boards.TryOpen(loaded.Config.SystemPath + "BOARDS.DAT", records::BoardRecord::Size) !=
      dos::DosError::None) {
    ShowBoardLine(" BOARDS.DAT file not found", FailureColour);
    State().AbortRequested = true;
    return std::nullopt;
  }
  return loaded;
}

const BoardOperation& OperationOf(const Operations& operations, Operation operation) {
  switch (operation) {
    case Operation::Scan: return operations.Scan;
    case Operation::Toss: return operations.Toss;
    case Operation::Purge: return operations.Purge;
    default: return operations.Pack;
  }
}

std::string_view CommandWordOf(Operation operation) {
  switch (operation) {
    case Operation::Scan: return "SCAN";
    case Operation::Toss: return "TOSS";
    case Operation::Purge: return "PURGE";
    default: return "PACK";
  }
}

records::BoardRecord ReadBoard(dos::RecordFile& boards, std::int32_t board_number) {
  std::array<std::uint8_t, records::BoardRecord::Size> bytes{};
  boards.Seek(board_number - 1);
  boards.Read(bytes);
  return records::BoardRecord::Decode(bytes);
}

// Reads the board and, when the operation takes it, shows its line and runs
// the operation on it.
void VisitBoard(LoadedConfig& loaded, std::int32_t board_number, const BoardOperation& operation) {
  const records::BoardRecord board = ReadBoard(loaded.Boards, board_number);
  if (board.NetType != 1 && Settings().Operation != Operation::Pack) return;
  console::LineEnd();
  const std::string description = StripAllColorCodes(board.Description).substr(0, 35);
  ShowBoardLine(" " + description + " #" + IntToText(board_number), ProgressColour);
  operation(board, loaded.Config);
}

}  // namespace

void ProcessBoards(const Operations& operations) {
  RunState& state = State();
  const BoardOperation& operation = OperationOf(operations, Settings().Operation);
  if (!operation) {
    // Never pretend to have done work that this build cannot do.
    ShowBoardLine(" " + std::string(CommandWordOf(Settings().Operation)) + " is not available in this build",
                  FailureColour);
    state.AbortRequested = true;
    return;
  }
  std::optional<LoadedConfig> loaded = LoadConfig();
  state.TotalCount = 0;
  state.DoneCount = 0;
  if (!loaded || state.AbortRequested) return;
  const std::int16_t only_board = Settings().OnlyBoard;
  if (only_board > 0) {
    PollKeys();
    if (!state.AbortRequested) VisitBoard(*loaded, only_board, operation);
  } else {
    for (std::int32_t board_number = 1;
         board_number <= loaded->Boards.Size() && !state.AbortRequested; ++board_number) {
      PollKeys();
      if (state.AbortRequested) break;
      VisitBoard(*loaded, board_number, operation);
    }
  }
  loaded->Boards.Close();
}

void PollKeys() {
  if (!console::KeyPressed()) return;
  const std::uint8_t key = console::ReadKey();
  if (key != 'P' && key != 'p') {
    State().AbortRequested = true;
    return;
  }
  try {
    // Paused until the next key; ended input cannot press one, so it resumes.
    const std::uint8_t resume = console::ReadKey();
    if (resume == 0 && console::KeyPressed()) console::ReadKey();
  } catch (const console::InputEnded&) {
  }
}

}  // namespace mail
