// The entry frame of every program: console set-up, the one place where a
// run-time error stop is reported, and the terminal restored on the way out.
#include <cctype>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/host_terminal.h"
#include "dos/error.h"
#include "dos/settings.h"

namespace console {

namespace {

constexpr int StdIn = 0;
constexpr int StdOut = 1;
constexpr int StdErr = 2;

std::string CharsetSetting() {
  const char* setting = std::getenv("QUI_CHARSET");
  return setting != nullptr ? setting : "";
}

// The character set a QUI_CHARSET value names, in any letter case; empty
// is the default, UTF-8.
std::optional<Charset> CharsetNamed(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == "cp437") return Charset::Cp437;
  if (value.empty() || value == "utf-8" || value == "utf8") return Charset::Utf8;
  return std::nullopt;
}

Charset ChosenCharset() { return CharsetNamed(CharsetSetting()).value_or(Charset::Utf8); }

// The name the program was started by, for the lines on standard error.
std::string ProgramName(int argc, char** argv) {
  const std::string path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

OutputSink StandardOutput() {
  return [](std::string_view bytes) { return host::WriteAll(StdOut, bytes); };
}

void SetUp() {
  const bool input_terminal = host::IsTerminal(StdIn);
  const bool output_terminal = host::IsTerminal(StdOut);
  const Charset charset = ChosenCharset();
  detail::Reset(output_terminal ? detail::Mode::Terminal : detail::Mode::Transcript,
                input_terminal ? TerminalKeys(StdIn, charset == Charset::Utf8) : StreamKeys(StdIn));
  detail::State& state = detail::Get();
  host::InstallSignalHandlers();
  if (input_terminal) host::EnterRawMode(StdIn);
  if (output_terminal) {
    auto terminal = std::make_unique<TerminalRenderer>(state.screen, charset, StandardOutput());
    const host::TerminalSize size = host::SizeOfTerminal(StdOut);
    if (size.columns > 0 && size.rows > 0) terminal->SetTerminalSize(size.columns, size.rows);
    terminal->Start();
    state.renderer = std::move(terminal);
  } else {
    auto transcript = std::make_unique<TranscriptRenderer>(state.screen, charset, StandardOutput());
    // The questions are seen where the answers are typed.
    if (input_terminal && host::IsTerminal(StdErr)) {
      transcript->ShowQuestionsOn([](std::string_view bytes) { return host::WriteAll(StdErr, bytes); });
    }
    state.renderer = std::move(transcript);
  }
}

// The one line of a stop, on its own line in the restored colours, across
// the full screen width from where the cursor stands.
void ShowStopLine(const std::string& line) {
  Screen& screen = Out();
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  screen.ResetWindow();
  screen.GotoXY(column, row);
  SetBackground(colour::Black);
  SetForeground(colour::LightGrey);
  if (screen.WhereX() != 1) LineEnd();
  WriteLine(line);
}

// Shows the last state and gives the terminal back; a failing final write
// (a full disk under a redirected output) is reported on standard error.
int Finish(int exit_code) {
  try {
    if (detail::Get().renderer) detail::Get().renderer->Finish();
  } catch (const dos::RuntimeError& error) {
    const std::string line = dos::RuntimeErrorLine(error) + "\n";
    host::WriteAll(StdErr, line);
    if (exit_code == 0) exit_code = error.ExitCode();
  }
  host::RestoreTerminal();
  for (const std::string& line : detail::Get().error_lines) host::WriteAll(StdErr, line + "\n");
  detail::Reset(detail::Mode::ModelOnly, ScriptedKeys({}));
  return exit_code;
}

// A stop is shown on the screen as it always was, and also kept for
// standard error as one whole line (with the host path), so that a log of
// standard error has it uncut by the screen's 80 columns. When both streams
// are one file or pipe, it goes there once: from the screen on a terminal,
// whole from standard error under a transcript. The line for standard
// error is kept first, so that it survives a screen that cannot be written.
void ReportStop(const std::string& screen_line, const std::string& whole_line, const std::string& program) {
  const bool one_stream = host::SameOpenFile(StdOut, StdErr);
  const bool terminal = detail::Get().mode == detail::Mode::Terminal;
  if (!terminal || !one_stream) ReportOnStandardError(program + ": " + whole_line);
  if (terminal || !one_stream) ShowStopLine(screen_line);
}

int RunBody(int argc, char** argv, const std::function<int(std::span<char*> args)>& body) {
  const std::string program = ProgramName(argc, argv);
  try {
    return body(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  } catch (const dos::RuntimeError& error) {
    ReportStop(dos::RuntimeErrorLine(error), error.what(), program);
    return error.ExitCode();
  } catch (const InputEnded&) {
    ShowStopLine("Standard input ended.");
    return 1;
  } catch (const std::exception& error) {
    const std::string line = std::string("Internal error: ") + error.what();
    ReportStop(line, line, program);
    return 1;
  }
}

}  // namespace

std::optional<std::string> SettingsProblem() {
  if (auto problem = dos::SettingsProblem()) return problem;
  const std::string charset = CharsetSetting();
  if (!CharsetNamed(charset)) return "QUI_CHARSET value \"" + charset + "\" is neither cp437 nor utf-8";
  return std::nullopt;
}

int RunProgram(int argc, char** argv, const std::function<int(std::span<char*> args)>& body) {
  // A setting that cannot be used stops the program before the console
  // starts and before any file is read or written.
  host::EnsureStandardStreams();
  if (const std::optional<std::string> problem = SettingsProblem()) {
    host::WriteAll(StdErr, ProgramName(argc, argv) + ": " + *problem + "\n");
    return 2;
  }
  SetUp();
  int exit_code = 1;
  try {
    exit_code = RunBody(argc, argv, body);
  } catch (const dos::RuntimeError& error) {
    // The report itself could not be shown (its write failed).
    host::WriteAll(StdErr, dos::RuntimeErrorLine(error) + "\n");
    exit_code = error.ExitCode();
  }
  return Finish(exit_code);
}

}  // namespace console
