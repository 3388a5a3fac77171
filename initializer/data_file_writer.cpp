#include "initializer/data_file_writer.h"

#include "console/work_file.h"
#include "dos/file.h"
#include "dos/filesystem.h"

namespace initializer {

std::string WorkNameOf(std::string_view name) {
  std::string work(name);
  if (!work.empty()) work.back() = '$';
  return work;
}

void WriteDataFile(const OutputFile& file) {
  const std::string work_name = WorkNameOf(file.Name);
  dos::RecordFile output;
  output.Create(work_name, file.RecordSize);
  // A failure or an interrupt before the work file is in place takes it along.
  console::WorkFileGuard guard(work_name);
  output.Write(file.Records);
  output.Sync();
  output.Close();
  // To the sysop this step creates the file: a read-only old one is
  // refused here, as DOS refuses to create over it.
  if (const dos::DosError error = dos::TryReplace(work_name, file.Name); error != dos::DosError::None) {
    dos::Fail(error, "creating", file.Name);
  }
  guard.Keep();
}

}  // namespace initializer
