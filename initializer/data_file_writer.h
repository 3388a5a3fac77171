// Writing one built data file into the working directory.
#pragma once

#include <string>
#include <string_view>

#include "initializer/data_files.h"

namespace initializer {

// The work name a data file is written under before it takes its own name:
// the same name with its last character replaced by '$' (QUILLATE.DA$), in
// the same directory, as the BBS's other rebuilt files (.ID$, .MT$).
std::string WorkNameOf(std::string_view name);

// Writes the file's records under its work name, waits until they are on
// the disk and then puts the work file in the place of the file in one step,
// so that an old file of that name stays whole until the new one is. Any
// failure removes the work file and throws dos::RuntimeError, the run-time
// I/O error stop.
void WriteDataFile(const OutputFile& file);

}  // namespace initializer
