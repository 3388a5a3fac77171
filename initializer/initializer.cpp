#include "initializer/initializer.h"

#include <optional>
#include <string>

#include "console/banner.h"
#include "console/colours.h"
#include "console/console.h"
#include "initializer/build_inputs.h"
#include "initializer/data_file_writer.h"
#include "initializer/selector.h"

namespace initializer {

namespace {

using namespace console::colour;

constexpr std::string_view SelectorList[] = {
    "1  = QUILLATE.DAT     9  = EVENTS  .DAT", "2  = USER    .LST     10 = LASTCALL.DAT",
    "3  = MACRO   .LST     11 = VERBOSE .DAT", "4  = BOARDS  .DAT     12 = VOTING  .DAT",
    "5  = NETWORK .DAT     13 = SHORTMSG.DAT", "6  = MODEM   .DAT     14 = RUMOR   .DAT",
    "7  = UPLOADS .DAT     15 = NUV     .DAT", "8  = ZLOG    .DAT     16 = ONELINER.DAT",
    "           17 = LOTTERY .DAT           ",
};

void RunSelected(int selector) {
  const auto builders = DataFileBuilders();
  if (selector != AllFiles) {
    RunBuilder(builders[static_cast<std::size_t>(selector - 1)]);
    return;
  }
  for (const DataFileBuilder& builder : builders) RunBuilder(builder);
}

}  // namespace

void BulletLine(std::string_view text) {
  console::SetForeground(Blue);
  console::Write("\xFE ");
  console::SetForeground(LightBlue);
  console::Write(text);
  console::SetForeground(LightCyan);
}

void ShowUsage() {
  console::LineEnd();
  console::SetForeground(LightRed);
  console::Write("USAGE: ");
  console::SetForeground(White);
  console::WriteLine("Q-IDATA <##>");
  console::LineEnd();
  console::SetForeground(LightBlue);
  console::WriteLine("Valid Values For <##>:");
  console::WriteLine(std::string(22, '\xC4'));
  console::SetForeground(White);
  console::WriteLine("0  = Build All .DAT/.LST/.DIR Files");
  console::SetForeground(LightCyan);
  for (std::string_view line : SelectorList) console::WriteLine(line);
  console::SetForeground(LightGrey);
  console::LineEnd();
}

void RunBuilder(const DataFileBuilder& builder) {
  BulletLine(builder.BuildingText);
  for (const OutputFile& file : builder.Build(GatherInputs())) WriteDataFile(file);
  console::WriteLine("Done!");
}

int RunInitializer(std::span<char*> args) {
  console::LineEnd();
  console::ShowBanner("Q-INDATA.EXE", "06-02-95", "Quillarine Data File Initialization Utility");
  console::LineEnd();
  const std::optional<int> selector =
      args.size() > 1 && args[1] != nullptr ? SelectorOf(args[1]) : std::nullopt;
  if (selector) {
    RunSelected(*selector);
  } else {
    ShowUsage();
  }
  console::SetForeground(LightGrey);
  console::LineEnd();
  return 0;
}

}  // namespace initializer
