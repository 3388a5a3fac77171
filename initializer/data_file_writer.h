// Writing one built data file into the working directory.
#pragma once

#include "initializer/data_files.h"

namespace initializer {

// Writes the file's records whole (dos::WholeFile) under its work name, the
// same name with its last character replaced by '$' (QUILLATE.DA$), as the
// BBS's other rebuilt files (.ID$, .MT$), so that an old file of that name
// stays whole until the new one is. Any failure removes the work file and
// throws dos::RuntimeError, the run-time I/O error stop.
void WriteDataFile(const OutputFile& file);

}  // namespace initializer
