#include "msgblock/command_line.h"

#include "console/program_info.h"

namespace msgblock {
namespace {

constexpr const char* ExtractHelp =
    "Usage: q-extmsg [--help | --version]\n"
    "\n"
    "Copies one named block of the external block message file (QUILLATE.MSG\n"
    "unless another name is typed) into MSGDUMP.MSG in the current directory,\n"
    "so that it can be edited on its own; q-inmsg puts it back.\n"
    "It takes no arguments (a word given is named on standard error and\n"
    "ignored). It asks for the message file and the block name\n"
    "(one line each; a script may give them through standard input).\n";

constexpr const char* ImportHelp =
    "Usage: q-inmsg [--help | --version]\n"
    "\n"
    "Replaces the text of one named block of the external block message file\n"
    "(QUILLATE.MSG unless another name is typed) by the content of MSGDUMP.MSG\n"
    "in the current directory, as q-extmsg wrote it and you edited it. The new\n"
    "file is built in QUITEMP.$$$ and then takes the old one's place in one step.\n"
    "It takes no arguments (a word given is named on standard error and\n"
    "ignored). It asks for the block name and the message file\n"
    "(one line each; a script may give them through standard input).\n";

}  // namespace

std::string HelpText(Tool tool) {
  std::string text = tool == Tool::Extract ? ExtractHelp : ImportHelp;
  text.append(console::QuestionToolHelpTail(tool == Tool::Extract ? "the block is copied into MSGDUMP.MSG"
                                                                    : "the block is replaced"));
  return text;
}

}  // namespace msgblock
