// `check`: the health of every board, read-only.
#include <string>

#include "boards/board_list.h"
#include "boards/commands.h"
#include "boards/health.h"
#include "boards/stop.h"
#include "dos/in_place.h"
#include "records/config_location.h"

namespace boards {

namespace {

// A badly damaged base has a problem in every message; the first ones show
// what is wrong, the count says how much.
constexpr std::size_t ShownPerBoard = 20;

// The links quimail follows: those into the BBS's own directories.
void AllowLinksAsQuimail(const BoardList& list, const std::vector<std::uint8_t>& bytes, std::int32_t count) {
  dos::AllowLinksInto(records::BbsHomeName());
  dos::AllowLinksInto(list.Config.SystemPath);
  dos::AllowLinksInto(list.Config.MessagePath);
  for (std::int32_t number = 1; number <= count; ++number) {
    const records::BoardRecord board = BoardOf(bytes, number, list.BoardsName);
    if (board.NetType == 1 && !board.NetMailPath.empty()) dos::AllowLinksInto(board.NetMailPath);
  }
}

// The write problems of QUILLATE.DAT, BOARDS.DAT and MessagePath.
std::vector<std::string> ListWriteProblems(const BoardList& list, const Writers& writers) {
  std::vector<std::string> problems;
  for (const std::string& name : {records::SystemConfigName(), list.BoardsName, list.Config.MessagePath}) {
    if (name.empty()) continue;
    for (std::string& problem : WriteProblems(name, writers)) problems.push_back(std::move(problem));
  }
  return problems;
}

// Every problem of one board: its base, its mail directory, who may write.
std::vector<std::string> BoardProblems(const BoardList& list, const records::BoardRecord& board, std::int32_t number,
                                       const Writers& writers) {
  std::vector<std::string> problems = MessageBaseProblems(list.Config.MessagePath, board);
  for (std::string& problem : MailDirectoryProblems(list.Config.MessagePath, board, number)) {
    problems.push_back(std::move(problem));
  }
  for (const std::string& name : WrittenFilesOf(list.Config.MessagePath, board)) {
    for (std::string& problem : WriteProblems(name, writers)) problems.push_back(std::move(problem));
  }
  return problems;
}

}  // namespace

int CheckBoards(std::ostream& out) {
  BoardList list = OpenBoardList(dos::Access::Read);
  const std::vector<std::uint8_t> bytes = ReadAllBytes(list.File);
  list.File.Close();
  const std::int32_t count = BoardCount(bytes.size());
  std::size_t total = 0;
  std::int32_t boards_with_problems = 0;

  for (const std::string& problem : ReadOnlyListProblems(records::SystemConfigName(), list.BoardsName)) {
    out << problem << '\n';
    ++total;
  }
  const Writers writers = WritersOf(records::BbsHomeName());
  AllowLinksAsQuimail(list, bytes, count);
  for (const std::string& problem : ListWriteProblems(list, writers)) {
    out << problem << '\n';
    ++total;
  }
  for (const std::string& problem : MessagePathProblems(list.Config.MessagePath)) {
    out << "QUILLATE.DAT: " << problem << '\n';
    ++total;
  }
  if (const std::size_t partial = bytes.size() % records::BoardRecord::Size; partial != 0) {
    out << "BOARDS.DAT: " << Where(list.BoardsName) << ": a partial board record of " << partial
        << " bytes after board " << count << '\n';
    ++total;
  }
  for (std::int32_t number = 1; number <= count; ++number) {
    const records::BoardRecord board = BoardOf(bytes, number, list.BoardsName);
    const std::vector<std::string> problems = BoardProblems(list, board, number, writers);
    if (problems.empty()) continue;
    ++boards_with_problems;
    total += problems.size();
    const std::string who = "board " + std::to_string(number) + ": ";
    for (std::size_t i = 0; i < problems.size() && i < ShownPerBoard; ++i) out << who << problems[i] << '\n';
    if (problems.size() > ShownPerBoard) {
      out << who << (problems.size() - ShownPerBoard) << " more problems of this board not shown\n";
    }
  }
  if (total == 0) {
    out << "All " << count << " boards are healthy.\n";
    return status::Fine;
  }
  out << total << (total == 1 ? " problem" : " problems") << " found (" << boards_with_problems << " of " << count
      << " boards).\n";
  return status::Problems;
}

}  // namespace boards
