// The runs of Q-EXTMSG and Q-INMSG: banner, questions, one block operation.
#pragma once

namespace msgblock {

// Exit code when standard input ends while a question waits.
constexpr int InputEndedExitCode = 1;

// Q-EXTMSG: asks for the message file and the block name, then extracts.
// Returns the exit code; failing file operations throw dos::RuntimeError.
int RunExtract();

// Q-INMSG: asks for the block name and the message file, then imports.
int RunImport();

}  // namespace msgblock
