#include "converter/command_line.h"

#include "console/program_info.h"

namespace converter {

namespace {

constexpr std::string_view Intro =
    "Usage: tlx2qui [--help | --version]\n"
    "\n"
    "Converts the TELIX configuration TELIX.CNF of the current directory into\n"
    "the Quillarine BBS modem record MODEM.DAT, or MODEMn.DAT for node n of a\n"
    "multi-node system, and deletes TELIX.CNF after a successful conversion.\n"
    "It takes no arguments (a word given is named on standard error and\n"
    "ignored). It asks whether the system is multi-node, the node\n"
    "number, and whether an existing file may be overwritten; each answer is one\n"
    "key, which a script may give through standard input (printf 'N' | tlx2qui).\n";

}  // namespace

std::string HelpText() {
  std::string text(Intro);
  text.append(console::QuestionToolHelpTail("the conversion is done, or an overwrite was declined"));
  return text;
}

}  // namespace converter
