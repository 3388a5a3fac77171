// The TLX2QUI run: TELIX.CNF in the current directory becomes MODEM.DAT or a
// node's MODEMn.DAT, built in the work file TMPMODEM.DAT.
#pragma once

#include <string_view>

namespace converter {

// The title line under which the converter introduces itself.
constexpr std::string_view TitleLine = "TLX2QUI -- TELIX.CNF to Quillarine BBS MODEM.DAT Record Converter";
static_assert(TitleLine.size() == 65);

// Exit code of the program's own failures: TELIX.CNF not found, the work
// file not created.
constexpr int FailureExitCode = 1;
// Exit code when standard input ends while a question waits.
constexpr int InputEndedExitCode = 1;

// Runs the whole conversion with its questions; returns the exit code: 0
// when the record is installed or the overwrite is declined,
// FailureExitCode with each failure message (one line for standard error
// beside it), InputEndedExitCode when the answers run out. A failing file
// operation throws dos::RuntimeError, with the work file removed.
int RunConversion();

}  // namespace converter
