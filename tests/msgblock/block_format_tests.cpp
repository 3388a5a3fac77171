// The block format: the header test, extraction into MSGDUMP.MSG and import
// back into the message file, over real files.
#include <gtest/gtest.h>

#include <string>

#include "dos/filesystem.h"
#include "msgblock/block_files.h"
#include "msgblock/block_format.h"
#include "msgblock/work_dir.h"

namespace {

using msgblock::ExtractResult;
using msgblock::ImportResult;
using tools_test::Exists;
using tools_test::ReadFile;
using tools_test::WorkDir;
using tools_test::WriteFile;

TEST(BlockHeader, NameIsACaseSensitivePrefix) {
  const struct {
    const char* line;
    const char* name;
    bool header;
  } cases[] = {
      {"WELCOME {", "WELCOME", true},      {"WELCOMEBACK {", "WELCOME", true},
      {"welcome {", "WELCOME", false},     {"WELCOME {", "WELCOME ", true},
      {"WELCOME{", "WELCOME ", false},     {"WELC", "WELCOME", false},
      {" WELCOME {", "WELCOME", false},    {"anything", "", true},
      {"", "", true},                      {"", "X", false},
  };
  for (const auto& [line, name, header] : cases) {
    EXPECT_EQ(msgblock::IsHeaderLine(line, name), header) << '"' << line << "\" / \"" << name << '"';
  }
}

struct ExtractCase {
  const char* what;
  std::string messages;
  const char* name;
  ExtractResult result;
  std::string dump;
};

TEST(ExtractBlock, WritesTheBlockTextIntoTheDump) {
  const std::string long_line(300, 'x');
  const ExtractCase cases[] = {
      {"brace on header", "A {\r\none\r\n}\r\nWELCOME {\r\nHi\r\nthere\r\n}\r\nB {x}\r\n", "WELCOME",
       ExtractResult::Extracted, "\r\nHi\r\nthere\r\n"},
      {"text after opening brace", "WELCOME {Hi\r\nthere\r\n}\r\n", "WELCOME", ExtractResult::Extracted,
       "Hi\r\nthere\r\n"},
      {"one-line block", "WELCOME {Hello}\r\nnext\r\n", "WELCOME", ExtractResult::Extracted, "Hello"},
      {"brace on a later line", "WELCOME\r\n{\r\nHi\r\nthere\r\n}\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\nHi\r\nthere\r\n"},
      {"text before later brace dropped", "WELCOME\r\njunk {Hi\r\n}\r\n", "WELCOME", ExtractResult::Extracted,
       "Hi\r\n"},
      {"second opening brace kept", "WELCOME {\r\na { b\r\n}\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\na { b\r\n"},
      {"text after closing brace", "WELCOME {\r\nHi\r\nBye} more\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\nHi\r\nBye"},
      {"missing closing brace", "WELCOME {\r\nHi\r\nthere\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\nHi\r\nthere\r\n"},
      {"header is the last line", "X\r\nWELCOME {\r\n", "WELCOME", ExtractResult::Extracted, "\r\n\r\n"},
      {"longer name first", "WELCOMEBACK {back}\r\nWELCOME {w}\r\n", "WELCOME", ExtractResult::Extracted, "back"},
      {"case counts", "WELCOME {w}\r\n", "welcome", ExtractResult::NotFound, "old dump"},
      {"trailing blank in name", "WELCOME {w}\r\n", "WELCOME ", ExtractResult::Extracted, "w"},
      {"body line taken as header", "A {\r\nWELCOME to it\r\n}\r\nWELCOME {w}\r\n", "WELCOME",
       ExtractResult::Extracted, ""},
      {"empty name takes the first line", "first {1}\r\nB {2}\r\n", "", ExtractResult::Extracted, "1"},
      {"empty name in an empty file", "", "", ExtractResult::Extracted, "\r\n"},
      {"name in an empty file", "", "X", ExtractResult::NotFound, "old dump"},
      {"bare LF line ends", "WELCOME {\nHi\n}\n", "WELCOME", ExtractResult::Extracted, "\r\nHi\r\n"},
      {"long line cut to 255", "WELCOME {\r\n" + long_line + "\r\n}\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\n" + std::string(255, 'x') + "\r\n"},
      {"closing brace before the opening one", "WELCOME\r\na } b {\r\n", "WELCOME", ExtractResult::Extracted,
       "\r\n"},
  };
  for (const auto& [what, messages, name, result, dump] : cases) {
    SCOPED_TRACE(what);
    WorkDir dir;
    WriteFile(dir.Path() / "QUILLATE.MSG", messages);
    WriteFile(dir.Path() / "MSGDUMP.MSG", "old dump");
    EXPECT_EQ(msgblock::ExtractBlock("QUILLATE.MSG", name), result);
    EXPECT_EQ(ReadFile(dir.Path() / "MSGDUMP.MSG"), dump);
    EXPECT_EQ(ReadFile(dir.Path() / "QUILLATE.MSG"), messages);
  }
}

TEST(ExtractBlock, MissingMessageFileStopsBeforeTheDump) {
  WorkDir dir;
  WriteFile(dir.Path() / "MSGDUMP.MSG", "edited text");
  EXPECT_THROW(msgblock::ExtractBlock("NOSUCH.MSG", "A"), dos::RuntimeError);
  EXPECT_EQ(ReadFile(dir.Path() / "MSGDUMP.MSG"), "edited text");
}

TEST(ExtractBlock, RefusesToExtractTheDumpIntoItself) {
  WorkDir dir;
  WriteFile(dir.Path() / "msgdump.msg", "A {edited}\r\n");
  EXPECT_EQ(msgblock::ExtractBlock("MSGDUMP.MSG", "A"), ExtractResult::SameFile);
  EXPECT_EQ(ReadFile(dir.Path() / "msgdump.msg"), "A {edited}\r\n");
}

TEST(ImportBlock, RefusesTheExchangeAndWorkFilesAsMessageFile) {
  for (const char* name : {"MSGDUMP.MSG", "QUITEMP.$$$"}) {
    SCOPED_TRACE(name);
    WorkDir dir;
    WriteFile(dir.Path() / name, "B {b}\r\n");
    WriteFile(dir.Path() / "MSGDUMP.MSG", "B {b}\r\n");
    EXPECT_EQ(msgblock::ImportBlock(name, "B"), ImportResult::SameFile);
    EXPECT_EQ(ReadFile(dir.Path() / name), "B {b}\r\n");
  }
}

struct ImportCase {
  const char* what;
  std::string messages;
  std::string dump;
  const char* name;
  ImportResult result;
  std::string after;
};

TEST(ImportBlock, ReplacesTheBlockText) {
  const std::string abc = "A {\r\na1\r\n}\r\nB {\r\nb1\r\nb2\r\n}\r\nC {\r\nc1\r\n}\r\n";
  const ImportCase cases[] = {
      {"middle block", abc, "\r\nnew1\r\nnew2\r\n", "B", ImportResult::Replaced,
       "A {\r\na1\r\n}\r\nB {\r\nnew1\r\nnew2\r\n}\r\nC {\r\nc1\r\n}\r\n"},
      {"last block gains an empty line", abc, "\r\nz\r\n", "C", ImportResult::Replaced,
       "A {\r\na1\r\n}\r\nB {\r\nb1\r\nb2\r\n}\r\nC {\r\nz\r\n}\r\n\r\n"},
      {"dump without final line end", "B {\r\nold\r\n}\r\nD\r\n", "first\r\nlast", "B", ImportResult::Replaced,
       "B {first\r\nlast\r\n}\r\nD\r\n"},
      {"text after old closing brace", "B {\r\nold\r\nBye} more\r\nD\r\n", "x\r\n", "B", ImportResult::Replaced,
       "B {x\r\n} more\r\nD\r\n"},
      {"one-line old block", "B {old} tail\r\nC {c}\r\n", "new", "B", ImportResult::Replaced,
       "B {new\r\n} tail\r\nC {c}\r\n"},
      {"old header text dropped", "B extra words {\r\nold\r\n}\r\n.\r\n", "n\r\n", "B", ImportResult::Replaced,
       "B {n\r\n}\r\n.\r\n"},
      {"old brace on a later line", "B\r\n{\r\nold\r\n}\r\n.\r\n", "n\r\n", "B", ImportResult::Replaced,
       "B {n\r\n}\r\n.\r\n"},
      {"old block read as extraction reads it", "B\r\nx } y {\r\nold\r\n} z\r\nC\r\n", "n\r\n", "B",
       ImportResult::Replaced, "B {n\r\n} z\r\nC\r\n"},
      {"old block never closes", "A {a}\r\nB {\r\nold\r\nrest\r\n", "n\r\n", "B", ImportResult::Replaced,
       "A {a}\r\nB {n\r\n}\r\n"},
      {"empty dump", "B {\r\nold\r\n}\r\n.\r\n", "", "B", ImportResult::Replaced, "B {\r\n}\r\n.\r\n"},
      {"name typed with blank", "B {\r\nold\r\n}\r\n.\r\n", "n\r\n", "B ", ImportResult::Replaced,
       "B  {n\r\n}\r\n.\r\n"},
      {"not found", abc, "x\r\n", "Q", ImportResult::NotFound, abc},
      {"case counts", abc, "x\r\n", "a ", ImportResult::NotFound, abc},
  };
  for (const auto& [what, messages, dump, name, result, after] : cases) {
    SCOPED_TRACE(what);
    WorkDir dir;
    WriteFile(dir.Path() / "QUILLATE.MSG", messages);
    WriteFile(dir.Path() / "MSGDUMP.MSG", dump);
    EXPECT_EQ(msgblock::ImportBlock("QUILLATE.MSG", name), result);
    EXPECT_EQ(ReadFile(dir.Path() / "QUILLATE.MSG"), after);
    EXPECT_EQ(ReadFile(dir.Path() / "MSGDUMP.MSG"), dump);
    EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
  }
}

// A block in the form the import writes, extracted and imported again
// without edits, gives the file back byte for byte; as the last block of
// the file it gains one empty line.
TEST(BlockRoundTrip, UneditedBlockGivesTheFileBack) {
  const struct {
    std::string messages;
    const char* name;
    std::string extra;
  } cases[] = {
      {"A {\r\na1\r\n}\r\nB {\r\nb1\r\n\r\nb3\r\n}\r\nC {c}\r\n", "B", ""},
      {"B {first line\r\nb2\r\n}\r\ntrailer\r\n", "B", ""},
      {"B {\r\n}\r\nX\r\n", "B", ""},
      {"lead\r\nB {\r\nb\r\n} after\r\nX\r\n", "B", ""},
      {"A {a}\r\nB {\r\nb\r\n}\r\n", "B", "\r\n"},
  };
  for (const auto& [messages, name, extra] : cases) {
    SCOPED_TRACE(messages);
    WorkDir dir;
    WriteFile(dir.Path() / "QUILLATE.MSG", messages);
    ASSERT_EQ(msgblock::ExtractBlock("QUILLATE.MSG", name), ExtractResult::Extracted);
    ASSERT_EQ(msgblock::ImportBlock("QUILLATE.MSG", name), ImportResult::Replaced);
    EXPECT_EQ(ReadFile(dir.Path() / "QUILLATE.MSG"), messages + extra);
  }
}

TEST(ImportBlock, MessageFileInAnotherDirectory) {
  WorkDir dir;
  std::filesystem::create_directory(dir.Path() / "text");
  WriteFile(dir.Path() / "text" / "quillate.msg", "B {\r\nold\r\n}\r\n.\r\n");
  WriteFile(dir.Path() / "MSGDUMP.MSG", "new\r\n");
  EXPECT_EQ(msgblock::ImportBlock((dir.Path() / "text" / "QUILLATE.MSG").string(), "B"), ImportResult::Replaced);
  EXPECT_EQ(ReadFile(dir.Path() / "text" / "quillate.msg"), "B {new\r\n}\r\n.\r\n");
  EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
  EXPECT_FALSE(Exists(dir.Path() / "text" / "quitemp.$$$"));
}

TEST(ImportBlock, MissingFilesStopWithTheMessageFileUnchanged) {
  WorkDir dir;
  WriteFile(dir.Path() / "QUILLATE.MSG", "B {b}\r\n");
  EXPECT_THROW(msgblock::ImportBlock("QUILLATE.MSG", "B"), dos::RuntimeError);  // no MSGDUMP.MSG
  EXPECT_THROW(msgblock::ImportBlock("OTHER.MSG", "B"), dos::RuntimeError);
  EXPECT_EQ(ReadFile(dir.Path() / "QUILLATE.MSG"), "B {b}\r\n");
  EXPECT_FALSE(Exists(dir.Path() / "quitemp.$$$"));
}

TEST(ImportBlock, ReadOnlyMessageFileIsRefused) {
  WorkDir dir;
  WriteFile(dir.Path() / "QUILLATE.MSG", "B {b}\r\n");
  WriteFile(dir.Path() / "MSGDUMP.MSG", "new");
  dos::SetAttributes("QUILLATE.MSG", dos::attr::ReadOnly);
  EXPECT_THROW(msgblock::ImportBlock("QUILLATE.MSG", "B"), dos::RuntimeError);
  EXPECT_EQ(ReadFile(dir.Path() / "QUILLATE.MSG"), "B {b}\r\n");
}

}  // namespace
