// The entry frame of every program: console set-up, the one place where a
// run-time error stop is reported, and the terminal restored on the way out.
#include <cstdlib>
#include <exception>
#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/host_terminal.h"
#include "dos/error.h"

namespace console {

namespace {

constexpr int StdIn = 0;
constexpr int StdOut = 1;
constexpr int StdErr = 2;

Charset ChosenCharset() {
  const char* setting = std::getenv("QUI_CHARSET");
  const std::string value = setting != nullptr ? setting : "";
  return value == "cp437" || value == "CP437" ? Charset::Cp437 : Charset::Utf8;
}

OutputSink StandardOutput() {
  return [](std::string_view bytes) { return host::WriteAll(StdOut, bytes); };
}

void SetUp() {
  host::EnsureStandardStreams();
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
void ReportLine(const std::string& line) {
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

int RunBody(int argc, char** argv, const std::function<int(std::span<char*> args)>& body) {
  try {
    return body(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  } catch (const dos::RuntimeError& error) {
    ReportLine(dos::RuntimeErrorLine(error));
    return error.ExitCode();
  } catch (const InputEnded&) {
    ReportLine("Standard input ended.");
    return 1;
  } catch (const std::exception& error) {
    ReportLine(std::string("Internal error: ") + error.what());
    return 1;
  }
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<int(std::span<char*> args)>& body) {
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
