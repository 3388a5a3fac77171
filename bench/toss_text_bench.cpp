// The text conversion of TOSS on its own: a message of about 2 KB in the
// shape of bench/exchange_gen.py's (a MSGID kludge, 26 lines of 77
// characters, tear and origin lines, a SEEN-BY and a PATH line), its lines
// counted by a sink that keeps nothing; and a text of long lines that wrap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mail/toss_text.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> EchoMessage() {
  std::string text = "\x01MSGID: 2:200/2 0000000a\r";
  for (int n = 0; n < 26; ++n) {
    text += (n < 10 ? "0" : "") + std::to_string(n) +
            " The quick brown fox jumps over the lazy dog while the sysop tosses mail..\r";
  }
  text += "--- Bench\r * Origin: Bench BBS (2:200/2)\rSEEN-BY: 200/1 2\r\x01PATH: 200/2\r";
  return Bytes(text);
}

std::vector<std::uint8_t> WrappedParagraphs() {
  std::string text;
  for (int n = 0; n < 8; ++n) {
    for (int word = 0; word < 60; ++word) text += "paragraph ";
    text += "\r\n";
  }
  return Bytes(text);
}

class PieceSource : public mail::TossTextSource {
 public:
  explicit PieceSource(const std::vector<std::uint8_t>& text) : text_(text) {}
  std::span<const std::uint8_t> NextPiece() override {
    if (given_) return {};
    given_ = true;
    return text_;
  }

 private:
  const std::vector<std::uint8_t>& text_;
  bool given_ = false;
};

class CountingSink : public mail::TossLineSink {
 public:
  void AddLine(std::string_view line) override { bytes += line.size() + 2; }
  std::size_t bytes = 0;
};

void Convert(benchmark::State& state, const std::vector<std::uint8_t>& text) {
  const mail::TossTextSettings settings;
  CountingSink sink;
  for (auto _ : state) {
    PieceSource source(text);
    benchmark::DoNotOptimize(mail::ConvertTossText(source, settings, sink));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  benchmark::DoNotOptimize(sink.bytes);
}

void BM_EchoMessage(benchmark::State& state) { Convert(state, EchoMessage()); }
void BM_WrappedParagraphs(benchmark::State& state) { Convert(state, WrappedParagraphs()); }

BENCHMARK(BM_EchoMessage);
BENCHMARK(BM_WrappedParagraphs);

}  // namespace

BENCHMARK_MAIN();
