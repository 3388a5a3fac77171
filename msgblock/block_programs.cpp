#include "msgblock/block_programs.h"

#include <string>
#include <string_view>

#include "console/banner.h"
#include "console/colours.h"
#include "console/console.h"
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

// Nothing has been touched while a question waits, so running out of
// answers only needs saying.
int ReportInputEnded() {
  console::LineEnd();
  console::SetForeground(White);
  console::WriteLine("Input ended before the question was answered -- nothing changed.");
  return InputEndedExitCode;
}

}  // namespace

int RunExtract() {
  console::ShowBanner("Q-EXTMSG v1.01", BannerDate,
                      "Main Quillarine External Block Message File Extract Routines.");
  console::LineEnd();
  std::string file, name;
  try {
    file = AskMessageFile("Enter Message File To Extract From [QUILLATE.MSG]: ");
    name = Ask("Enter Message Name To Extract To MSGDUMP.MSG: ");
  } catch (const console::InputEnded&) {
    return ReportInputEnded();
  }
  console::SetForeground(White);
  switch (ExtractBlock(file, name)) {
    case ExtractResult::Extracted:
      break;
    case ExtractResult::NotFound:
      console::WriteLine("System Message " + name + " Not Found In Message Files!");
      break;
    case ExtractResult::SameFile:
      console::WriteLine("Cannot extract from " + file + " into itself -- nothing changed.");
      break;
  }
  return 0;
}

int RunImport() {
  console::ShowBanner("Q-INMSG v1.01", BannerDate, "Main Quillarine External Block Message File Import Routines.");
  console::LineEnd();
  std::string name, file;
  try {
    name = Ask("Enter Message Name To Import From MSGDUMP.MSG: ");
    if (name.empty()) {
      console::SetForeground(White);
      console::WriteLine("No message name given -- nothing imported.");
      return 0;
    }
    file = AskMessageFile("Enter Message File To Import Into [QUILLATE.MSG]: ");
  } catch (const console::InputEnded&) {
    return ReportInputEnded();
  }
  console::SetForeground(White);
  switch (ImportBlock(file, name)) {
    case ImportResult::Replaced:
      break;
    case ImportResult::NotFound:
      console::WriteLine("System Message " + name + " Not Found In Message File " + file + "!");
      break;
    case ImportResult::SameFile:
      console::WriteLine("Cannot import into " + file + ", the exchange or work file -- nothing changed.");
      break;
  }
  return 0;
}

}  // namespace msgblock
