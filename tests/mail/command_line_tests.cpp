#include "mail/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using mail::Operation;

struct CommandCase {
  std::vector<std::string> parameters;
  Operation operation;
};

TEST(CommandLine, FirstWholeCommandWordWinsInAnyCase) {
  const std::vector<CommandCase> cases = {
      {{}, Operation::None},
      {{"PACK"}, Operation::Pack},
      {{"scan"}, Operation::Scan},
      {{"ToSs"}, Operation::Toss},
      {{"purge"}, Operation::Purge},
      {{"PACK", "SCAN"}, Operation::Pack},
      {{"SCAN", "PACK"}, Operation::Scan},
      {{"TOSSX"}, Operation::None},
      {{"-W50", "xyz", "PURGE", "TOSS"}, Operation::Purge},
      {{"-PACK"}, Operation::None},
  };
  for (const auto& [parameters, operation] : cases) {
    const auto settings = mail::ParseCommandLine(parameters);
    EXPECT_EQ(settings.Operation, operation) << testing::PrintToString(parameters);
    EXPECT_EQ(settings.ShowUsage, operation == Operation::None) << testing::PrintToString(parameters);
  }
}

struct OptionCase {
  std::vector<std::string> parameters;
  int wrap_width;
  int only_board;
  bool direct_video;
  bool soft_wrap;
};

TEST(CommandLine, OptionsAndTheirValues) {
  const std::vector<OptionCase> cases = {
      {{}, 79, 0, true, false},
      {{"-W300"}, 200, 0, true, false},
      {{"-W5"}, 20, 0, true, false},
      {{"-W0"}, 79, 0, true, false},
      {{"-W"}, 79, 0, true, false},
      {{"-Wabc"}, 79, 0, true, false},
      {{"-W12abc"}, 79, 0, true, false},
      {{"-W-40"}, 79, 0, true, false},
      {{"/w60"}, 60, 0, true, false},
      {{"-W$50"}, 80, 0, true, false},
      {{"-W99999999999"}, 79, 0, true, false},
      {{"-W40", "-W50"}, 50, 0, true, false},
      {{"-W40", "-Wx"}, 40, 0, true, false},
      {{"-O3"}, 79, 3, true, false},
      {{"/o3x"}, 79, 3, true, false},
      {{"-Ox"}, 79, 0, true, false},
      {{"-O0"}, 79, 0, true, false},
      {{"-O-2"}, 79, 0, true, false},
      {{"-O40000"}, 79, 32767, true, false},
      {{"-O5", "-O0"}, 79, 5, true, false},
      {{"/b"}, 79, 0, false, false},
      {{"-BIOS"}, 79, 0, false, false},
      {{"-L"}, 79, 0, true, true},
      {{"-", "/", "-Q", "x"}, 79, 0, true, false},
      {{"PACK", "-b", "-l", "-w100", "-o2"}, 100, 2, false, true},
  };
  for (const auto& c : cases) {
    const auto settings = mail::ParseCommandLine(c.parameters);
    const std::string label = testing::PrintToString(c.parameters);
    EXPECT_EQ(settings.WrapWidth, c.wrap_width) << label;
    EXPECT_EQ(settings.OnlyBoard, c.only_board) << label;
    EXPECT_EQ(settings.DirectVideo, c.direct_video) << label;
    EXPECT_EQ(settings.SoftWrap141, c.soft_wrap) << label;
  }
}

struct NoOperationCase {
  std::vector<std::string> parameters;
  std::optional<std::string> line;  // nullopt: no line, the status stays 0
};

TEST(CommandLine, WordsThatChooseNoOperationAreNamed) {
  const std::vector<NoOperationCase> cases = {
      {{}, std::nullopt},
      {{"PACK"}, std::nullopt},
      {{"-B", "toss", "TOS"}, std::nullopt},
      {{"TOS"}, "quimail: no operation chosen by \"TOS\" (PACK, SCAN, TOSS or PURGE); nothing done"},
      {{"-B"}, "quimail: no operation chosen by \"-B\" (PACK, SCAN, TOSS or PURGE); nothing done"},
      {{"-"}, "quimail: no operation chosen by \"-\" (PACK, SCAN, TOSS or PURGE); nothing done"},
      {{""}, "quimail: no operation chosen by \"\" (PACK, SCAN, TOSS or PURGE); nothing done"},
      {{"-W60", "TOSSX"},
       "quimail: no operation chosen by \"-W60\" \"TOSSX\" (PACK, SCAN, TOSS or PURGE); nothing done"},
  };
  for (const auto& [parameters, line] : cases) {
    EXPECT_EQ(mail::NoOperationLine(parameters, mail::ParseCommandLine(parameters)), line)
        << testing::PrintToString(parameters);
  }
}

}  // namespace
