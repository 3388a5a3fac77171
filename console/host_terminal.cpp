// POSIX side of the console: termios, poll, write, nanosleep, signals.
#include "console/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "dos/whole_file.h"

namespace console::host {

namespace {

// Saved for the signal handlers, which may only touch plain data.
termios saved_mode{};
volatile std::sig_atomic_t mode_saved = 0;
int saved_fd = -1;
bool output_terminal = false;

// Colours, a visible cursor and the terminal's own cursor shape.
constexpr char ResetSequence[] = "\x1b[0m\x1b[?25h\x1b[0 q";

void RestoreFromSignal() {
  if (mode_saved != 0) tcsetattr(saved_fd, TCSANOW, &saved_mode);
  if (output_terminal) {
    [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, ResetSequence, sizeof ResetSequence - 1);
  }
}

// While deferring, the first SIGINT, SIGTERM or SIGHUP is only noted, for
// the program to stop at its next safe point; a second one acts at once.
volatile std::sig_atomic_t defer_stops = 0;
volatile std::sig_atomic_t pending_stop = 0;

bool IsStopSignal(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP;
}

void OnSignal(int signal_number) {
  if (defer_stops != 0 && pending_stop == 0 && IsStopSignal(signal_number)) {
    pending_stop = signal_number;
    return;
  }
  RestoreFromSignal();
  // The work files not yet in place go with the program.
  dos::RemoveWorkFilesOnSignal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void EnsureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == fd) continue;
    dup2(opened, fd);
    close(opened);
  }
}

bool IsTerminal(int fd) { return isatty(fd) != 0; }

bool SameOpenFile(int fd, int other_fd) {
  struct stat one {}, other {};
  if (fstat(fd, &one) != 0 || fstat(other_fd, &other) != 0) return false;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

TerminalSize SizeOfTerminal(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

bool EnterRawMode(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  saved_mode = mode;
  saved_fd = fd;
  mode_saved = 1;
  // An exit() from anywhere still gives the terminal back.
  static const bool registered = std::atexit(RestoreTerminal) == 0;
  (void)registered;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  // Ctrl-C still interrupts; Ctrl-Z would leave the shell a raw terminal
  // while the program sleeps, so suspending is switched off.
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &mode) == 0;
}

void RestoreTerminal() {
  if (mode_saved == 0) return;
  tcsetattr(saved_fd, TCSANOW, &saved_mode);
  mode_saved = 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

ReadResult ReadByte(int fd, int timeout_ms) {
  pollfd poll_fd{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&poll_fd, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {ReadStatus::Timeout, 0};
    if (ready < 0) return {ReadStatus::Ended, 0};
    std::uint8_t byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) return {ReadStatus::Byte, byte};
    return {ReadStatus::Ended, 0};
  }
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void DeferStopSignals(bool defer) { defer_stops = defer ? 1 : 0; }

int PendingStopSignal() { return pending_stop; }

void InstallSignalHandlers() {
  output_terminal = isatty(STDOUT_FILENO) != 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction previous{};
    sigaction(signal_number, nullptr, &previous);
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace console::host
