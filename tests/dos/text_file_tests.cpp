// Text files: line ends, long lines, the end of the file.
#include <gtest/gtest.h>

#include "dos/file.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

class TextFileTest : public DosTest {};

std::vector<std::string> ReadAll(dos::TextFile& file) {
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine());
  return lines;
}

TEST_F(TextFileTest, CrLfCrAndLfEachEndALine) {
  const std::string long_line(300, 'L');
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\nthree", {"one", "two", "three"}},
      {"a\n\r\nb\r\r", {"a", "", "b", ""}},
      {"\n\n", {"", ""}},
      {"", {}},
      {long_line + "\r\nnext", {std::string(255, 'L'), "next"}},
      {std::string("nul\0byte\x1a\n", 10), {std::string("nul\0byte\x1a", 9)}},
  };
  for (const auto& [bytes, lines] : cases) {
    Put("IN.TXT", bytes);
    dos::TextFile file;
    file.OpenRead("in.txt");
    EXPECT_EQ(ReadAll(file), lines) << bytes;
    EXPECT_EQ(file.ReadLine(), "");  // at the end: an empty line
    EXPECT_TRUE(file.Eof());
  }
}

TEST_F(TextFileTest, LinesSpanningTheReadChunkAreWhole) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Put("BIG.TXT", bytes);
  dos::TextFile file;
  file.OpenRead("BIG.TXT");
  std::vector<std::string> lines = ReadAll(file);
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines[0], "line 0");
  EXPECT_EQ(lines[1999], "line 1999");
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], "line " + std::to_string(i));
}

TEST_F(TextFileTest, WrittenLinesEndInCrLf) {
  dos::TextFile file;
  file.Create("OUT.TXT");
  file.WriteLine("first");
  file.Write("sec");
  file.Write("ond");
  file.WriteLine();
  file.WriteLine();
  file.Close();
  EXPECT_EQ(Bytes("out.txt"), "first\r\nsecond\r\n\r\n");
}

TEST_F(TextFileTest, WrongDirectionIsError104Or105) {
  Put("IN.TXT", "x\r\n");
  dos::TextFile reader;
  reader.OpenRead("IN.TXT");
  try {
    reader.WriteLine("no");
    FAIL();
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 105);
  }
  dos::TextFile writer;
  writer.Create("OUT.TXT");
  try {
    (void)writer.ReadLine();
    FAIL();
  } catch (const dos::RuntimeError& error) {
    EXPECT_EQ(error.ExitCode(), 104);
  }
  EXPECT_EQ(reader.TryOpenRead("NONE.TXT"), dos::DosError::FileNotFound);
}

}  // namespace
}  // namespace dos_test
