// The runs of Q-EXTMSG and Q-INMSG: banner, questions, one block operation.
#pragma once

namespace msgblock {

// Exit code of the programs' own failures: a block not found, a message
// file that is the exchange or work file, an empty block name to import.
// Each also leaves one line for standard error naming the block and file.
constexpr int FailureExitCode = 1;
// Exit code when standard input ends while a question waits.
constexpr int InputEndedExitCode = 1;

// Q-EXTMSG: asks for the message file and the block name, then extracts.
// Returns the exit code (0 when the block is extracted); failing file
// operations throw dos::RuntimeError.
int RunExtract();

// Q-INMSG: asks for the block name and the message file, then imports.
int RunImport();

}  // namespace msgblock
