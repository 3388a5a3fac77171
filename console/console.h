// The console every program writes through and reads its keys from. Output
// goes to the one Screen model; a renderer shows it on a terminal (escape
// sequences, UTF-8 or raw CP437) or, when standard output is not a terminal,
// writes a plain transcript of the rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace console {

// The screen all output goes to.
Screen& Out();

// Shorthands for Out().
void SetForeground(int colour);
void SetBackground(int colour);
void Write(std::string_view cp437);
void WriteLine(std::string_view cp437 = {});  // text, then a line end
void LineEnd();

// False writes through the teletype (BIOS) path; the screen is the same.
void SetDirectVideo(bool direct);

// Shows what has been drawn (terminal) now; called by Delay, the key calls
// and at exit as well.
void Flush();

// Millisecond pause: real on a terminal, skipped in a transcript (nobody
// watches) and recorded instead of waited for under a test clock.
void Delay(int milliseconds);

// Keyboard. A key is a character 1..255, or 0 followed by the scan code for
// an extended key (function keys, arrows, Home/End, PgUp/PgDn, Ins/Del).
// When standard input is not a terminal, its bytes are the keys.
bool KeyPressed();        // non-blocking
std::uint8_t ReadKey();   // waits; throws InputEnded when input has ended
// Echoed line input: Backspace edits, Enter ends; at most 255 characters.
std::string ReadLine();

// Thrown when a program waits for a key or a line and standard input has
// ended. Each program catches it and ends in a safe state with one line.
class InputEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "standard input ended"; }
};

// From now on the first Ctrl-C, SIGTERM or SIGHUP does not end the program
// but is kept for StopSignal, so that a long operation can finish the item
// in hand, leave its files in order and stop; a second one ends the program
// at once, as before.
void DeferStopSignals();
// The signal number kept since DeferStopSignals (SIGINT, SIGTERM, SIGHUP),
// or 0 when none came.
int StopSignal();

// One line for standard error ("quimail: BOARDS.DAT not opened: ..."),
// written whole when the program ends, after the screen is given back, so
// that a log keeps it in one piece and a terminal's screen is not disturbed.
void ReportOnStandardError(std::string line);
// A warning line for standard error that should be seen before the work
// starts (an unused argument): written at once when standard error is not
// a terminal (a log, cron's mail), else kept like ReportOnStandardError so
// that the screen does not wipe it.
void WarnOnStandardError(std::string line);
// One WarnOnStandardError line for each argument from args[taken + 1] on,
// which the program does not use: "<program>: "foo" ignored: <why>".
void WarnUnusedArguments(std::span<char*> args, std::string_view program, std::size_t taken, std::string_view why);
// The lines kept so far (for tests).
const std::vector<std::string>& StandardErrorLines();

// The DESQview installation check: the version (major, minor) when present.
// On our hosts it is always absent, unless a test injects a version.
struct DesqviewVersion {
  int major = 0;
  int minor = 0;
};
std::optional<DesqviewVersion> DetectDesqview();
void SetDesqviewForTesting(std::optional<DesqviewVersion> version);

// The program entry frame: sets the console up (terminal or transcript),
// runs body, and on every way out restores the terminal. A dos::RuntimeError
// from body is reported as its one line ("Runtime error 002: ...") and
// becomes the exit code.
int RunProgram(int argc, char** argv, const std::function<int(std::span<char*> args)>& body);

}  // namespace console
