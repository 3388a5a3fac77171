#include "initializer/initializer.h"

#include <optional>
#include <string>
#include <vector>

#include "console/banner.h"
#include "console/colours.h"
#include "console/console.h"
#include "dos/tree_owner.h"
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

struct FileCut {
  std::string File;
  CutPath Cut;
};

std::vector<FileCut> RunSelected(int selector) {
  const auto builders = DataFileBuilders();
  std::vector<FileCut> cuts;
  const auto run = [&cuts](const DataFileBuilder& builder) {
    for (const OutputFile& file : RunBuilder(builder)) {
      for (const CutPath& cut : file.Cuts) cuts.push_back({file.Name, cut});
    }
  };
  if (selector != AllFiles) {
    run(builders[static_cast<std::size_t>(selector - 1)]);
  } else {
    for (const DataFileBuilder& builder : builders) run(builder);
  }
  return cuts;
}

// After the last file: every path that did not fit, on the screen and on
// standard error, so that the sysop learns it now and not from the next
// quimail run that finds no BOARDS.DAT.
void ReportCuts(const std::vector<FileCut>& cuts) {
  console::LineEnd();
  console::SetForeground(LightRed);
  console::WriteLine("These paths are longer than their fields and were stored cut:");
  for (const auto& [file, cut] : cuts) {
    const std::string line =
        file + " " + cut.Field + " cut to " + std::to_string(cut.Width) + " characters: " + cut.Stored;
    console::WriteLine(line);
    console::ReportOnStandardError("q-indata: " + line);
  }
}

// The builders that store the working directory in their paths.
bool StoresPaths(int selector) { return selector == AllFiles || selector == 1 || selector == 7; }

// Paths stored without a drive letter (the working directory lies on no
// drive of QUI_DRIVES) do not name the tree for the DOS BBS, nor for
// quimail and q-boards started from inside it: said once the files are
// written, with the way to map the drive.
void ReportNoDrive(const std::string& directory) {
  if (directory.size() >= 2 && directory[1] == ':') return;
  console::ReportOnStandardError(
      "q-indata: the paths stored in QUILLATE.DAT and UPLOADS.DAT carry no drive letter (" + directory +
      "): the working directory lies on no drive of QUI_DRIVES; map the drive the BBS sees "
      "(for example QUI_DRIVES='C=/srv/bbs/c') and run q-indata again inside it");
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

std::vector<OutputFile> RunBuilder(const DataFileBuilder& builder) {
  BulletLine(builder.BuildingText);
  std::vector<OutputFile> files = builder.Build(GatherInputs());
  for (const OutputFile& file : files) WriteDataFile(file);
  console::WriteLine("Done!");
  return files;
}

int RunInitializer(std::span<char*> args) {
  dos::ActAsOwnerOf({});  // run by root: the files are the tree owner's
  console::LineEnd();
  console::ShowBanner("Q-INDATA.EXE", "06-02-95", "Quillarine Data File Initialization Utility");
  console::LineEnd();
  const bool has_argument = args.size() > 1 && args[1] != nullptr;
  const std::optional<int> selector = has_argument ? SelectorOf(args[1]) : std::nullopt;
  int exit_code = 0;
  console::WarnUnusedArguments(args, "q-indata", 1, "q-indata takes one selector");
  if (selector) {
    const std::vector<FileCut> cuts = RunSelected(*selector);
    if (StoresPaths(*selector)) ReportNoDrive(WorkingDirectory());
    if (!cuts.empty()) {
      ReportCuts(cuts);
      exit_code = PathsCutExitCode;
    }
  } else {
    ShowUsage();
    if (has_argument) {
      console::ReportOnStandardError("q-indata: \"" + std::string(args[1]) + "\" is no selector; give 0 to 17");
      exit_code = UsageExitCode;
    }
  }
  console::SetForeground(LightGrey);
  console::LineEnd();
  return exit_code;
}

}  // namespace initializer
