#include "initializer/data_file_writer.h"

#include "dos/whole_file.h"

namespace initializer {

void WriteDataFile(const OutputFile& file) {
  dos::WholeFile output;
  output.Create(dos::WorkNameOf(file.Name), file.RecordSize);
  output.Records().Write(file.Records);
  // To the sysop this step creates the file: a read-only old one is
  // refused here, as DOS refuses to create over it.
  output.Install(file.Name, "creating");
}

}  // namespace initializer
