#include "initializer/data_file_writer.h"

#include "dos/file.h"

namespace initializer {

void WriteDataFile(const OutputFile& file) {
  dos::RecordFile output;
  output.Create(file.Name, file.RecordSize);
  output.Write(file.Records);
  output.Close();
}

}  // namespace initializer
