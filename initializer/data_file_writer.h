// Writing one built data file into the working directory.
#pragma once

#include "initializer/data_files.h"

namespace initializer {

// Creates (or truncates) the file, writes its records and closes it. Any
// failure throws dos::RuntimeError, the run-time I/O error stop.
void WriteDataFile(const OutputFile& file);

}  // namespace initializer
