// The console's costs: lines through a scrolling narrow window into the
// transcript, the terminal's difference flush after each line, and the
// teletype path that flushes after every character.
#include <benchmark/benchmark.h>

#include <string>

#include "console/renderer.h"
#include "console/screen.h"

namespace {

constexpr const char* BoardLine = "General Discussion                        \xB3 Tossing Inbound Messages";

console::OutputSink CountingSink(std::size_t& bytes) {
  return [&bytes](std::string_view out) {
    bytes += out.size();
    return true;
  };
}

void TableWindow(console::Screen& screen) {
  screen.SetWindow(2, 8, 78, 17);
  screen.GotoXY(1, 10);
}

void BM_TranscriptTableLines(benchmark::State& state) {
  std::size_t bytes = 0;
  console::Screen screen;
  console::TranscriptRenderer transcript(screen, console::Charset::Utf8, CountingSink(bytes));
  TableWindow(screen);
  int line = 0;
  for (auto _ : state) {
    screen.LineEnd();
    screen.Write(BoardLine);
    screen.Write(std::to_string(++line));
  }
  transcript.Finish();
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TranscriptTableLines);

void BM_TerminalTableLines(benchmark::State& state) {
  std::size_t bytes = 0;
  console::Screen screen;
  console::TerminalRenderer terminal(screen, console::Charset::Utf8, CountingSink(bytes));
  terminal.Start();
  TableWindow(screen);
  int line = 0;
  for (auto _ : state) {
    screen.LineEnd();
    screen.Write(BoardLine);
    screen.Write(std::to_string(++line));  // every row differs from its neighbours
    terminal.Flush();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_per_line"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalTableLines);

void BM_TeletypeCharacters(benchmark::State& state) {
  std::size_t bytes = 0;
  console::Screen screen;
  console::TerminalRenderer terminal(screen, console::Charset::Utf8, CountingSink(bytes));
  terminal.Start();
  char ch = 'a';
  for (auto _ : state) {
    screen.Write(ch);
    terminal.Flush();
    ch = ch == 'z' ? 'a' : static_cast<char>(ch + 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TeletypeCharacters);

}  // namespace

BENCHMARK_MAIN();
