// Case-insensitive lookups through the listing cache: creates N files in
// one directory, then opens each one by a name in the other letter case.
// The time per file should stay flat from 10,000 to 20,000 files.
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

void CreateThenOpenByOtherCase(benchmark::State& state) {
  const long count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::string pattern = (std::filesystem::temp_directory_path() / "dos_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      state.SkipWithError("no temporary directory");
      return;
    }
    std::filesystem::path dir = pattern;
    std::string prefix = dir.string() + "/";
    state.ResumeTiming();
    for (long i = 0; i < count; ++i) {
      dos::RecordFile file;
      file.Create(prefix + Name("Msg%05ld.Msg", i), 1);  // stored as msg00000.msg
      file.Close();
    }
    for (long i = 0; i < count; ++i) {
      dos::RecordFile file;
      file.Open(prefix + Name("MSG%05ld.MSG", i), 1, dos::Access::Read);
      benchmark::DoNotOptimize(file.SizeBytes());
    }
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(count);
  state.counters["per_file"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(CreateThenOpenByOtherCase)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
