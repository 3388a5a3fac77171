// The Q-EXTMSG and Q-INMSG runs driven by scripted keys: questions,
// defaults, messages and the files each way out leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing.h"
#include "msgblock/block_programs.h"
#include "msgblock/work_dir.h"

namespace {

using tools_test::Exists;
using tools_test::ReadFile;
using tools_test::WithDirectory;
using tools_test::WorkDir;
using tools_test::WriteFile;

const std::string Messages = "A {\r\na\r\n}\r\nB {\r\nold\r\n}\r\n.\r\n";

// Row texts without trailing blanks, from the first row on.
std::string Screen() {
  std::string text;
  for (int row = 1; row <= console::Rows; ++row) {
    std::string line = console::testing::RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

struct RunCase {
  const char* what;
  bool import;           // Q-INMSG, else Q-EXTMSG
  const char* file;      // the message file on disk
  std::string keys;
  int exit_code;
  std::string shown;     // expected on the screen
  std::string messages;  // the message file afterwards
  std::string dump;      // MSGDUMP.MSG afterwards
  // The one line for standard error, "" for none ({dos}, {host}: the
  // directory in DOS and host form).
  std::string error_line = "";
};

const std::string Banner = "Main Quillarine External Block Message File ";
const std::string NewMessages = "A {\r\na\r\n}\r\nB {edited\r\n}\r\n.\r\n";

const RunCase Cases[] = {
    {"extract, default file", false, "quillate.msg", "\nB\n", 0,
     "Enter Message File To Extract From [QUILLATE.MSG]:\n\nEnter Message Name To Extract To MSGDUMP.MSG: B\n",
     Messages, "\r\nold\r\n"},
    {"extract, typed file", false, "OTHER.MSG", "other.msg\nA\n", 0, "[QUILLATE.MSG]: other.msg\n", Messages,
     "\r\na\r\n"},
    {"extract, not found", false, "QUILLATE.MSG", "\nb\n", 1, "System Message b Not Found In Message Files!\n",
     Messages, "edited\r\n", "q-extmsg: block \"b\" not found in {dos}\\QUILLATE.MSG ({host}/QUILLATE.MSG)"},
    {"extract, into itself", false, "MSGDUMP.MSG", "msgdump.msg\nA\n", 1,
     "Cannot extract from msgdump.msg into itself -- nothing changed.\n", "edited\r\n", "edited\r\n",
     "q-extmsg: cannot extract from {dos}\\msgdump.msg ({host}/MSGDUMP.MSG) into itself"},
    {"extract, input ends", false, "QUILLATE.MSG", "\nB", 1,
     "Input ended before the question was answered -- nothing changed.\n", Messages, "edited\r\n",
     "q-extmsg: standard input ended before the question was answered"},
    {"import, default file", true, "Quillate.Msg", "B\n\n", 0,
     "Enter Message Name To Import From MSGDUMP.MSG: B\n\nEnter Message File To Import Into [QUILLATE.MSG]:\n",
     NewMessages, "edited\r\n"},
    {"import, not found", true, "OTHER.MSG", "Q \nOTHER.MSG\n", 1,
     "System Message Q  Not Found In Message File OTHER.MSG!\n", Messages, "edited\r\n",
     "q-inmsg: block \"Q \" not found in {dos}\\OTHER.MSG ({host}/OTHER.MSG)"},
    {"import, into the work file", true, "QUITEMP.$$$", "B\nquitemp.$$$\n", 1,
     "Cannot import into quitemp.$$$, the exchange or work file -- nothing changed.\n", Messages, "edited\r\n",
     "q-inmsg: cannot import into {dos}\\quitemp.$$$ ({host}/QUITEMP.$$$), the exchange or work file"},
    {"import, empty name refused", true, "QUILLATE.MSG", "\n\n", 1, "No message name given -- nothing imported.\n",
     Messages, "edited\r\n", "q-inmsg: no message name given"},
    {"import, input ends", true, "QUILLATE.MSG", "B\n", 1, "Input ended before the question was answered", Messages,
     "edited\r\n", "q-inmsg: standard input ended before the question was answered"},
};

TEST(BlockPrograms, EveryWayOutLeavesItsFiles) {
  for (const RunCase& c : Cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    WriteFile(dir.Path() / c.file, Messages);
    WriteFile(dir.Path() / "MSGDUMP.MSG", "edited\r\n");
    console::testing::UseModelOnly(c.keys);

    EXPECT_EQ(c.import ? msgblock::RunImport() : msgblock::RunExtract(), c.exit_code);

    const std::string screen = Screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_NE(screen.find(Banner + (c.import ? "Import" : "Extract") + " Routines."), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / c.file), c.messages);
    EXPECT_EQ(ReadFile(dir.Path() / "MSGDUMP.MSG"), c.dump);
    EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
    const std::vector<std::string> error_lines =
        c.error_line.empty() ? std::vector<std::string>{} : std::vector<std::string>{WithDirectory(c.error_line, dir.Path())};
    EXPECT_EQ(console::StandardErrorLines(), error_lines);
  }
}

TEST(BlockPrograms, QuestionsInLightCyanResultsInWhite) {
  WorkDir dir;
  WriteFile(dir.Path() / "QUILLATE.MSG", Messages);
  console::testing::UseModelOnly("\nZ\n");
  ASSERT_EQ(msgblock::RunExtract(), msgblock::FailureExitCode);
  int question_row = 0, result_row = 0;
  for (int row = 1; row <= console::Rows; ++row) {
    const std::string text = console::testing::RowText(row);
    if (text.starts_with("Enter Message File")) question_row = row;
    if (text.starts_with("System Message Z")) result_row = row;
  }
  ASSERT_GT(question_row, 3);
  ASSERT_GT(result_row, question_row);
  EXPECT_EQ(console::Out().At(1, question_row).Foreground(), 11);
  EXPECT_EQ(console::Out().At(1, result_row).Foreground(), 15);
}

}  // namespace
