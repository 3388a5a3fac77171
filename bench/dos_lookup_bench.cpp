// Case-insensitive lookups through the listing cache: creates N files in
// one directory, then opens each one by a name in another letter case.
// The time per file should stay flat from 10,000 to 20,000 files. Phase 0
// times the whole job, phase 1 the creates and phase 2 the opens alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/file.h"

namespace {

std::string Name(const char* format, long number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

std::filesystem::path MakeDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dos_bench_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void CreateFiles(const std::string& prefix, long count) {
  for (long i = 0; i < count; ++i) {
    dos::RecordFile file;
    file.Create(prefix + Name("Msg%05ld.Msg", i), 1);  // stored as msg00000.msg
    file.Close();
  }
}

void OpenFilesByOtherCase(const std::string& prefix, long count) {
  for (long i = 0; i < count; ++i) {
    dos::RecordFile file;
    file.Open(prefix + Name("MSG%05ld.MSG", i), 1, dos::Access::Read);
    benchmark::DoNotOptimize(file.SizeBytes());
  }
}

void Report(benchmark::State& state, long count) {
  state.counters["files"] = static_cast<double>(count);
  state.counters["per_file"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// phase 0: create and open (the whole job), 1: create only, 2: open only.
void Lookups(benchmark::State& state) {
  const long count = state.range(0);
  const long phase = state.range(1);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::path dir = MakeDirectory();
    if (dir.empty()) {
      state.SkipWithError("no temporary directory");
      return;
    }
    std::string prefix = dir.string() + "/";
    if (phase == 2) CreateFiles(prefix, count);
    state.ResumeTiming();
    if (phase != 2) CreateFiles(prefix, count);
    if (phase != 1) OpenFilesByOtherCase(prefix, count);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  Report(state, count);
}

BENCHMARK(Lookups)
    ->ArgNames({"files", "phase"})
    ->ArgsProduct({{10000, 20000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
