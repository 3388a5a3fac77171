#include "msgblock/block_programs.h"

#include <string>
#include <string_view>

#include "console/banner.h"
#include "console/colours.h"
#include "console/console.h"
#include "dos/filesystem.h"
#include "dos/tree_owner.h"
#include "msgblock/block_files.h"
#include "msgblock/block_format.h"

namespace msgblock {
namespace {

using console::colour::LightCyan;
using console::colour::White;

// "01·18·95" with CP437 0xFA between the numbers.
constexpr std::string_view BannerDate = "01\xFA" "18\xFA" "95";

std::string Ask(std::string_view question) {
  console::SetForeground(LightCyan);
  console::Write(question);
  std::string answer = console::ReadLine();
  // Enter moves the cursor down as the DOS console echoes it; then the
  // empty line that follows every answer.
  console::LineEnd();
  console::LineEnd();
  return answer;
}

std::string AskMessageFile(std::string_view question) {
  std::string answer = Ask(question);
  return answer.empty() ? std::string(DefaultMessageFile) : answer;
}

// The message file as a log needs it: its full DOS name and the host file
// it stands for.
std::string FileNamed(std::string_view file) {
  return dos::ExpandPath(file) + " (" + dos::HostPath(file) + ")";
}

// One of the program's own failures: its line on the screen (in the colour
// selected), one line for standard error, and the failure status.
int ReportFailure(std::string_view program, const std::string& screen_line, const std::string& error_line) {
  console::WriteLine(screen_line);
  console::ReportOnStandardError(std::string(program) + ": " + error_line);
  return FailureExitCode;
}

// Nothing has been touched while a question waits, so running out of
// answers only needs saying.
int ReportInputEnded(std::string_view program) {
  console::LineEnd();
  console::SetForeground(White);
  console::WriteLine("Input ended before the question was answered -- nothing changed.");
  console::ReportOnStandardError(std::string(program) + ": standard input ended before the question was answered");
  return InputEndedExitCode;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

int RunExtract() {
  dos::ActAsOwnerOf({});  // run by root: the files are the tree owner's
  constexpr std::string_view Program = "q-extmsg";
  console::ShowBanner("Q-EXTMSG v1.01", BannerDate,
                      "Main Quillarine External Block Message File Extract Routines.");
  console::LineEnd();
  std::string file, name;
  try {
    file = AskMessageFile("Enter Message File To Extract From [QUILLATE.MSG]: ");
    name = Ask("Enter Message Name To Extract To MSGDUMP.MSG: ");
  } catch (const console::InputEnded&) {
    return ReportInputEnded(Program);
  }
  console::SetForeground(White);
  switch (ExtractBlock(file, name)) {
    case ExtractResult::Extracted:
      return 0;
    case ExtractResult::NotFound:
      return ReportFailure(Program, "System Message " + name + " Not Found In Message Files!",
                           "block " + Quoted(name) + " not found in " + FileNamed(file));
    case ExtractResult::SameFile:
      return ReportFailure(Program, "Cannot extract from " + file + " into itself -- nothing changed.",
                           "cannot extract from " + FileNamed(file) + " into itself");
  }
  return 0;
}

int RunImport() {
  dos::ActAsOwnerOf({});  // run by root: the files are the tree owner's
  constexpr std::string_view Program = "q-inmsg";
  console::ShowBanner("Q-INMSG v1.01", BannerDate, "Main Quillarine External Block Message File Import Routines.");
  console::LineEnd();
  std::string name, file;
  try {
    name = Ask("Enter Message Name To Import From MSGDUMP.MSG: ");
    if (name.empty()) {
      console::SetForeground(White);
      return ReportFailure(Program, "No message name given -- nothing imported.", "no message name given");
    }
    file = AskMessageFile("Enter Message File To Import Into [QUILLATE.MSG]: ");
  } catch (const console::InputEnded&) {
    return ReportInputEnded(Program);
  }
  console::SetForeground(White);
  switch (ImportBlock(file, name)) {
    case ImportResult::Replaced:
      return 0;
    case ImportResult::NotFound:
      return ReportFailure(Program, "System Message " + name + " Not Found In Message File " + file + "!",
                           "block " + Quoted(name) + " not found in " + FileNamed(file));
    case ImportResult::SameFile:
      return ReportFailure(Program, "Cannot import into " + file + ", the exchange or work file -- nothing changed.",
                           "cannot import into " + FileNamed(file) + ", the exchange or work file");
  }
  return 0;
}

}  // namespace msgblock
