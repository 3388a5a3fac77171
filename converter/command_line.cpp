#include "converter/command_line.h"

namespace converter {

const std::string_view HelpText =
    "Usage: tlx2qui [--help | --version]\n"
    "\n"
    "Converts the TELIX configuration TELIX.CNF of the current directory into\n"
    "the Quillarine BBS modem record MODEM.DAT, or MODEMn.DAT for node n of a\n"
    "multi-node system, and deletes TELIX.CNF after a successful conversion.\n"
    "It takes no arguments. It asks whether the system is multi-node, the node\n"
    "number, and whether an existing file may be overwritten; each answer is one\n"
    "key, which a script may give through standard input (printf 'N' | tlx2qui).\n"
    "\n"
    "Environment:\n"
    "  QUI_DRIVES   DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
    "  QUI_NEWCASE  upper: create new files with upper-case names (default lower)\n"
    "  QUI_CHARSET  cp437: write raw CP437 bytes to the terminal instead of UTF-8\n"
    "\n"
    "Exit status:\n"
    "  0    the program ended by itself, also after one of its own messages\n"
    "  1    standard input ended before a question was answered (nothing changed)\n"
    "  n    the DOS error number of a run-time I/O error (2 file not found, ...)\n";

}  // namespace converter
