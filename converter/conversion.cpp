#include "converter/conversion.h"

#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "converter/read_choice.h"
#include "converter/telix_config.h"
#include "dos/file.h"
#include "dos/filesystem.h"
#include "dos/tree_owner.h"
#include "dos/whole_file.h"

namespace converter {
namespace {

constexpr std::string_view TelixName = "telix.cnf";
constexpr std::string_view WorkName = "TMPMODEM.DAT";

using console::colour::LightGrey;
using console::colour::LightRed;
using console::colour::White;

void WriteTitle() {
  console::SetForeground(White);
  console::WriteLine();
  console::WriteLine();
  console::WriteLine(TitleLine);
  console::WriteLine();
  console::WriteLine("TLX2QUI.EXE Conversion Utility.  Converts TELIX.CNF Configuration");
  console::WriteLine("to MODEMx.DAT for Quillarine");
  console::WriteLine();
  console::WriteLine();
}

// An error line in light red; the colour goes back to light grey with one
// blank after it, as every way out of the program leaves the screen.
void ReportAndEnd(std::string_view message) {
  console::SetForeground(LightRed);
  console::WriteLine(message);
  console::SetForeground(LightGrey);
  console::Write(" ");
}

TelixValues ReadTelixFile(dos::TextFile& telix) {
  TelixValues values;
  do {
    TakeTelixLine(telix.ReadLine(), values);
  } while (!telix.Eof());
  return values;
}

// The failure's screen line, then one line on standard error that says where
// the file was looked for and why it failed.
int ReportFailure(std::string_view message, std::string_view what, std::string_view dos_name,
                  dos::DosError error) {
  ReportAndEnd(message);
  console::ReportOnStandardError("tlx2qui: " + std::string(what) + ": " + dos::DescribeFailure(dos_name, error));
  return FailureExitCode;
}

// Writes the record into the work file and makes sure it is on the disk
// before the questions.
void WriteWorkFile(dos::RecordFile& work, const records::ModemRecord& record) {
  const auto image = record.Encode();
  work.Write(image);
  work.Sync();
}

std::string AskTarget() {
  console::Write("Is your system Multi-Node? [Y/N]: ");
  if (ReadChoice("YN") == 'N') return "MODEM.DAT";
  console::Write("Please Enter the Node Number [1..9]: ");
  const char node = ReadChoice("123456789");
  return std::string("MODEM") + node + ".DAT";
}

bool ConfirmOverwrite(const std::string& target) {
  console::SetForeground(LightRed);
  console::WriteLine();
  console::Write("WARNING: " + target + " ALREADY EXISTS!  Overwrite?  [Y/N]: ");
  const char answer = ReadChoice("YN");
  console::SetForeground(LightGrey);
  console::WriteLine(" ");
  return answer == 'Y';
}

enum class Placement { Installed, Declined };

// Asks where the record goes and puts the work file there in one atomic
// step instead of deleting the old target first: at every moment either the
// old or the new record is there. A declined overwrite deletes the work file.
Placement PlaceWorkFile(dos::WholeFile& work) {
  const std::string target = AskTarget();
  if (dos::Exists(target) && !ConfirmOverwrite(target)) {
    work.Discard();
    return Placement::Declined;
  }
  work.Install(target, "renaming");
  return Placement::Installed;
}

}  // namespace

int RunConversion() {
  dos::ActAsOwnerOf({});  // run by root: the files are the tree owner's
  WriteTitle();
  dos::TextFile telix;
  if (const dos::DosError error = telix.TryOpenRead(TelixName); error != dos::DosError::None) {
    return ReportFailure("Could not find file TELIX.CNF -- Exiting.", "TELIX.CNF not opened", "TELIX.CNF", error);
  }
  const records::ModemRecord record = BuildModemRecord(ReadTelixFile(telix));
  // Every way out before the record is in place takes the work file along:
  // a failed step, Ctrl-C at a question, the end of input.
  dos::WholeFile work;
  if (const dos::DosError error = work.TryCreate(WorkName, records::ModemRecord::Size); error != dos::DosError::None) {
    return ReportFailure("Could not create file TMPMODEM.DAT -- Exiting.", "TMPMODEM.DAT not created", WorkName,
                         error);
  }
  WriteWorkFile(work.Records(), record);
  Placement placement = Placement::Declined;
  try {
    placement = PlaceWorkFile(work);
  } catch (const console::InputEnded&) {
    console::LineEnd();
    ReportAndEnd("Input ended before the question was answered -- nothing changed.");
    console::ReportOnStandardError("tlx2qui: standard input ended before the question was answered");
    return InputEndedExitCode;
  }
  if (placement == Placement::Declined) return 0;
  telix.Close();
  dos::Delete(TelixName);
  console::SetForeground(LightRed);
  console::WriteLine();
  console::WriteLine("Done!");
  console::SetForeground(LightGrey);
  console::WriteLine(" ");
  return 0;
}

}  // namespace converter
