// The console operations every program uses, over the one screen model.
#include "console/console.h"

#include "console/console_state.h"
#include "console/host_terminal.h"
#include "dos/filesystem.h"

namespace console {

namespace detail {

State& Get() {
  static State state{Screen{}, Mode::ModelOnly, nullptr, ScriptedKeys({}), std::nullopt,
                     true,     {},      std::nullopt, host::SleepMilliseconds, {}};
  return state;
}

void Reset(Mode mode, std::unique_ptr<KeySource> keys) {
  State& state = Get();
  state.screen.SetObserver(nullptr);
  state.renderer.reset();
  state.screen = Screen{};
  state.mode = mode;
  state.keys = std::move(keys);
  state.peeked_key.reset();
  state.direct_video = true;
  state.delays.clear();
  state.sleep = host::SleepMilliseconds;
  state.error_lines.clear();
}

void UseRendererForTesting(Mode mode, std::unique_ptr<Renderer> renderer,
                           std::function<void(int milliseconds)> sleep) {
  State& state = Get();
  state.mode = mode;
  state.renderer = std::move(renderer);
  state.sleep = std::move(sleep);
}

}  // namespace detail

using detail::Get;

Screen& Out() { return Get().screen; }

void SetForeground(int colour) { Out().SetForeground(colour); }
void SetBackground(int colour) { Out().SetBackground(colour); }

void Write(std::string_view cp437) {
  detail::State& state = Get();
  if (state.direct_video || state.mode != detail::Mode::Terminal) {
    state.screen.Write(cp437);
    return;
  }
  // The teletype path: every character goes to the terminal as it is written.
  for (char ch : cp437) {
    state.screen.Write(ch);
    state.renderer->Flush();
  }
}

void WriteLine(std::string_view cp437) {
  Write(cp437);
  LineEnd();
}

void LineEnd() {
  Out().LineEnd();
  if (!Get().direct_video && Get().mode == detail::Mode::Terminal) Flush();
}

void SetDirectVideo(bool direct) { Get().direct_video = direct; }

void Flush() {
  if (Get().renderer) Get().renderer->Flush();
}

void ReportOnStandardError(std::string line) { Get().error_lines.push_back(std::move(line)); }

void WarnOnStandardError(std::string line) {
  constexpr int StdErr = 2;
  if (Get().mode == detail::Mode::ModelOnly || host::IsTerminal(StdErr)) {
    ReportOnStandardError(std::move(line));
    return;
  }
  host::WriteAll(StdErr, line + "\n");
}

void WarnUnusedArguments(std::span<char*> args, std::string_view program, std::size_t taken, std::string_view why) {
  for (std::size_t i = taken + 1; i < args.size(); ++i) {
    if (args[i] == nullptr) continue;
    WarnOnStandardError(std::string(program) + ": \"" + args[i] + "\" ignored: " + std::string(why));
  }
}

const std::vector<std::string>& StandardErrorLines() { return Get().error_lines; }

void DeferStopSignals() { host::DeferStopSignals(true); }

int StopSignal() { return host::PendingStopSignal(); }

void Delay(int milliseconds) {
  detail::State& state = Get();
  switch (state.mode) {
    case detail::Mode::ModelOnly:
      state.delays.push_back(milliseconds);
      return;
    case detail::Mode::Transcript:
      return;  // nobody watches a transcript
    case detail::Mode::Terminal:
      Flush();
      state.sleep(milliseconds);
      return;
  }
}

bool KeyPressed() {
  detail::State& state = Get();
  Flush();
  if (!state.peeked_key) state.peeked_key = state.keys->Poll();
  return state.peeked_key.has_value();
}

std::uint8_t ReadKey() {
  detail::State& state = Get();
  Flush();
  if (state.peeked_key) {
    const std::uint8_t key = *state.peeked_key;
    state.peeked_key.reset();
    return key;
  }
  if (state.renderer) state.renderer->WaitingForKey();
  const std::optional<std::uint8_t> key = state.keys->Wait();
  if (!key) throw InputEnded{};
  return *key;
}

std::string ReadLine() {
  constexpr std::size_t MaxLength = 255;
  std::string line;
  for (;;) {
    const std::uint8_t key = ReadKey();
    if (key == 13) break;
    if (key == 0) {
      ReadKey();  // extended keys do not edit the line
    } else if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (key >= 32 && line.size() < MaxLength) {
      line += static_cast<char>(key);
      Write(std::string_view(&line.back(), 1));
    }
  }
  return line;
}

std::optional<DesqviewVersion> DetectDesqview() { return Get().desqview; }

void SetDesqviewForTesting(std::optional<DesqviewVersion> version) { Get().desqview = version; }

}  // namespace console
