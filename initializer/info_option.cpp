#include "initializer/info_option.h"

namespace initializer {

const std::string_view HelpText =
    "Usage: q-indata <selector>\n"
    "       q-indata --help | --version\n"
    "\n"
    "Writes the Quillarine BBS data files with their default contents into the\n"
    "current directory, replacing files of the same names without a question.\n"
    "The selector names the file to build; 0 builds all of them:\n"
    "   1 QUILLATE.DAT   2 USER.LST       3 MACRO.LST      4 BOARDS.DAT\n"
    "   5 NETWORK.DAT    6 MODEM.DAT      7 UPLOADS.DAT, SYSOP.DIR, MISC.DIR\n"
    "   8 ZLOG.DAT       9 EVENTS.DAT    10 LASTCALL.DAT  11 VERBOSE.DAT\n"
    "  12 VOTING.DAT    13 SHORTMSG.DAT  14 RUMOR.DAT     15 NUV.DAT\n"
    "  16 ONELINER.DAT  17 LOTTERY.DAT\n"
    "Without a selector, or with one outside 0..17, it shows its usage screen\n"
    "and writes nothing. QUILLATE.DAT and UPLOADS.DAT name directories below\n"
    "the current one (with its drive letter when QUI_DRIVES maps the drive;\n"
    "without one it says so on standard error); q-indata does not create them.\n"
    "Words after the selector are named on standard error and ignored.\n"
    "\n"
    "Environment:\n"
    "  QUI_SYSOP_PASSWORD  initial password of the SYSOP user in USER.LST\n"
    "                      (default BRANE; at most 20 characters are kept)\n"
    "  QUI_DRIVES          DOS drive letters for host directories, e.g. C=/srv/bbs/c\n"
    "  QUI_NEWCASE         upper: create new files with upper-case names (default lower)\n"
    "  QUI_CHARSET         cp437: write raw CP437 bytes to the terminal instead of UTF-8\n"
    "\n"
    "Exit status:\n"
    "  0    the files are written; also the usage screen of a bare q-indata\n"
    "  1    the files are written, but a path was cut to its field (each one\n"
    "       named on the screen and on standard error)\n"
    "  2    the argument is no selector 0..17 (the usage screen, nothing written)\n"
    "  n    the DOS error number of a run-time I/O error (5 access denied, ...)\n";

}  // namespace initializer
