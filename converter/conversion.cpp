#include "converter/conversion.h"

#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "converter/read_choice.h"
#include "converter/telix_config.h"
#include "dos/file.h"
#include "dos/filesystem.h"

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

// Writes the record into TMPMODEM.DAT and makes sure it is on the disk
// before it can take the target's place; false when it cannot be created.
bool WriteWorkFile(const records::ModemRecord& record) {
  dos::RecordFile work;
  if (work.TryCreate(WorkName, records::ModemRecord::Size) != dos::DosError::None) return false;
  const auto image = record.Encode();
  work.Write(image);
  work.Sync();
  work.Close();
  return true;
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

}  // namespace

int RunConversion() {
  WriteTitle();
  dos::TextFile telix;
  if (telix.TryOpenRead(TelixName) != dos::DosError::None) {
    ReportAndEnd("Could not find file TELIX.CNF -- Exiting.");
    return 0;
  }
  if (!WriteWorkFile(BuildModemRecord(ReadTelixFile(telix)))) {
    ReportAndEnd("Could not create file TMPMODEM.DAT -- Exiting.");
    return 0;
  }
  // Ctrl-C at a question ends the program; it takes the work file along.
  console::RemoveOnInterrupt(WorkName);
  std::string target;
  try {
    target = AskTarget();
    if (dos::Exists(target) && !ConfirmOverwrite(target)) {
      dos::Delete(WorkName);
      console::RemoveOnInterrupt({});
      return 0;
    }
  } catch (const console::InputEnded&) {
    (void)dos::TryDelete(WorkName);
    console::RemoveOnInterrupt({});
    console::LineEnd();
    ReportAndEnd("Input ended before the question was answered -- nothing changed.");
    return InputEndedExitCode;
  }
  // One atomic step instead of deleting the old target first: at every
  // moment either the old or the new record is there.
  dos::Replace(WorkName, target);
  console::RemoveOnInterrupt({});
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
