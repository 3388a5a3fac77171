#include "boards/q_boards.h"

#include <cctype>
#include <optional>

#include "boards/commands.h"
#include "boards/stop.h"
#include "boards/text_form.h"
#include "dos/error.h"
#include "dos/tree_owner.h"
#include "records/config_location.h"

namespace boards {

const std::string_view HelpText =
    "Usage: q-boards [list]\n"
    "       q-boards show N\n"
    "       q-boards set N FIELD VALUE\n"
    "       q-boards check\n"
    "\n"
    "Shows, changes and checks the message boards of BOARDS.DAT, which lies in\n"
    "the SystemPath of QUILLATE.DAT in the BBS home that QUI names.\n"
    "\n"
    "  list   one line per board: number, nettype, max, live and deleted\n"
    "         messages, description, and a networked board's netmail directory\n"
    "  show   every field of board N, one \"field: value\" line each\n"
    "  set    changes one field of board N and no other byte of BOARDS.DAT:\n"
    "           description  text of at most 40 characters\n"
    "           base         message base file name, 1 to 8 characters\n"
    "           netmail      network mail directory ending in \\, at most 40;\n"
    "                        made with its HI-WATER.MRK when missing; ''\n"
    "                        clears it (SCAN, TOSS and PURGE then leave the\n"
    "                        board alone, as standard error says)\n"
    "           nettype      1 for a networked board, 0 for a local one (other\n"
    "                        numbers are set with a warning: quimail takes\n"
    "                        them for a local board)\n"
    "           max          the most messages PACK keeps, 0 to 65535\n"
    "           tear, origin colour code values 0 to 9 for tossed tear and\n"
    "                        origin lines\n"
    "           usernote     1 to send user notes with scanned messages, 0 not\n"
    "           mark         writes the board's HI-WATER.MRK, 1 to 65535, whole\n"
    "  check  every board's message base and mail directory; changes nothing\n"
    "\n"
    "Environment:\n"
    "  QUI          the BBS home directory that holds QUILLATE.DAT, e.g. C:\\BBS\n"
    "  QUI_DRIVES   DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
    "  QUI_NEWCASE  upper: create new files with upper-case names (default lower)\n"
    "  QUI_CHARSET  cp437: show and take texts as raw CP437 bytes, not UTF-8\n"
    "\n"
    "Exit status:\n"
    "  0    done; check found nothing wrong\n"
    "  1    check found problems; QUILLATE.DAT or BOARDS.DAT not opened\n"
    "  2    bad usage, no such board, or a value that does not fit its field\n"
    "  75   BOARDS.DAT is locked by a quimail run; nothing changed\n"
    "  128+n  set was stopped by signal n once BOARDS.DAT was whole again\n"
    "  n    the DOS error number of a failing file operation (3 path not found, ...)\n";

namespace {

constexpr std::string_view UsageLine = "usage: q-boards [list] | show N | set N FIELD VALUE | check";

std::string LowerCase(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::string FieldList() {
  std::string names;
  for (const FieldName& entry : Fields()) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

std::int32_t BoardNumber(const std::string& word) {
  std::int64_t number = 0;
  bool digits = !word.empty() && word.size() <= 9;
  for (char c : word) digits = digits && c >= '0' && c <= '9';
  if (digits) number = std::stoll(word);
  if (!digits || number < 1) throw Stop(status::Usage, "\"" + word + "\" is no board number (1 for the first board)");
  return static_cast<std::int32_t>(number);
}

void RequireWords(std::span<const std::string> words, std::size_t count) {
  if (words.size() != count) throw Stop(status::Usage, std::string(UsageLine));
}

int Dispatch(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
  const std::string command = words.empty() ? "list" : LowerCase(words[0]);
  if (command == "list") {
    RequireWords(words, words.empty() ? 0 : 1);
    return ListBoards(out);
  }
  if (command == "check") {
    RequireWords(words, 1);
    return CheckBoards(out);
  }
  if (command == "show") {
    RequireWords(words, 2);
    return ShowBoard(out, BoardNumber(words[1]));
  }
  if (command == "set") {
    RequireWords(words, 4);
    const std::int32_t number = BoardNumber(words[1]);
    if (LowerCase(words[2]) == "mark") return SetMark(out, number, words[3]);
    Field field{};
    if (!FindField(words[2], field)) {
      throw Stop(status::Usage, "no field \"" + words[2] + "\"; the fields are " + FieldList());
    }
    const std::optional<std::string> value = TypedText(words[3]);
    if (!value) {
      throw Stop(status::Usage, "the value holds a character that CP437 does not have (or is not UTF-8); "
                                "with QUI_CHARSET=cp437 the bytes are taken as they are");
    }
    return SetField(out, err, number, field, *value);
  }
  throw Stop(status::Usage, "no command \"" + words[0] + "\"; " + std::string(UsageLine));
}

// A result that did not reach standard output (a full disk, a closed pipe)
// must not pass for a good one.
int Written(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (out) return status;
  err << "q-boards: Runtime error 101: disk write error, writing standard output\n";
  return static_cast<int>(dos::DosError::DiskWriteError);
}

}  // namespace

int RunBoards(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
  try {
    dos::ActAsOwnerOf(records::BbsHomeName());  // run by root: the files are the tree owner's
    return Written(out, err, Dispatch(words, out, err));
  } catch (const Stop& stop) {
    out.flush();
    err << "q-boards: " << stop.what() << '\n';
    return stop.ExitStatus();
  } catch (const dos::RuntimeError& error) {
    out.flush();
    err << "q-boards: " << error.what() << '\n';
    return error.ExitCode();
  }
}

}  // namespace boards
