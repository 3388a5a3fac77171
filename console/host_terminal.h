// The few host calls the console needs: terminal modes, raw byte I/O on the
// standard streams, signals and sleeping. Kept in one file so that the rest
// of the console is plain, testable code.
#pragma once

#include <cstdint>
#include <string_view>

namespace console::host {

// Opens /dev/null on any of the standard streams 0, 1 and 2 that the
// program was started without, so that no file opened later takes its
// number and receives the screen (or is read as the keyboard).
void EnsureStandardStreams();

bool IsTerminal(int fd);

// True when both descriptors lead to one file, pipe or terminal (as with
// `>log 2>&1`), so that what is written to both ends up in one stream.
bool SameOpenFile(int fd, int other_fd);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};
// The size of the terminal on `fd`; zeros when it is not known.
TerminalSize SizeOfTerminal(int fd);

// Puts the terminal on `fd` into raw, unechoed input (signals kept) and
// remembers its own mode; RestoreTerminal puts that mode back.
bool EnterRawMode(int fd);
void RestoreTerminal();

// Writes every byte, retrying short writes and EINTR.
bool WriteAll(int fd, std::string_view bytes);

enum class ReadStatus { Byte, Timeout, Ended };
struct ReadResult {
  ReadStatus status = ReadStatus::Ended;
  std::uint8_t byte = 0;
};
// Reads one byte, waiting at most timeout_ms (negative: no limit).
ReadResult ReadByte(int fd, int timeout_ms);

void SleepMilliseconds(int milliseconds);

// From now on, SIGINT, SIGTERM, SIGHUP and the crash signals restore the
// terminal (mode, colours, visible cursor) before the default action.
// SIGPIPE is ignored so that a closed pipe is a failed write.
void InstallSignalHandlers();

// While `defer` is set, a first SIGINT, SIGTERM or SIGHUP does not end the
// program: it is only noted (PendingStopSignal), so that the program can
// finish the piece of work in hand and stop in order. A second one ends the
// program as above.
void DeferStopSignals(bool defer);
// The stop signal noted while deferring, or 0.
int PendingStopSignal();

}  // namespace console::host
