// Throughput of the terminal emulator on a large stream that mixes text with
// the control sequences a host sends (cursor moves, erases, colours, scroll
// regions, line feeds that scroll).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "terminal/emulator/Terminal.h"

namespace {

struct Host : terminal::ITermHost {
  size_t kept = 0;
  void SendToPort(std::string_view) override {}
  void QueueSend(std::string_view) override {}
  void Bell() override {}
  void KeepLine(std::string_view) override { ++kept; }
};

std::string MixedStream(size_t size) {
  std::mt19937 rng(1);
  const char* words[] = {"modem ", "signal ", "CONNECT 115200", "OK", "AT+CSQ ", "ERROR ",
                         "the quick brown fox ", "jumps over the lazy dog "};
  const char* sequences[] = {"\x1b[H",       "\x1b[2J",     "\x1b[1;32m",  "\x1b[0m",  "\x1b[K",
                             "\x1b[12;40H",  "\x1b[5A",     "\x1b[3C",     "\x1b[2;22r", "\x1b[r",
                             "\x1b" "7",     "\x1b" "8",    "\x1b[?7h",    "\x1b(0qqq\x1b(B",
                             "\x1b[4h",      "\x1b[4l",     "\x1b[2P",     "\x1b[L"};
  std::string s;
  s.reserve(size + 64);
  while (s.size() < size) {
    const unsigned pick = rng() % 10;
    if (pick < 6) s += words[rng() % 8];
    else if (pick < 8) s += sequences[rng() % 18];
    else s += "\r\n";
  }
  s.resize(size);
  return s;
}

void BM_TermWriteMixed(benchmark::State& state) {
  const std::string stream = MixedStream(8 << 20);
  Host host;
  terminal::Terminal term(host);
  for (auto _ : state) {
    // Fed in reads of 400 bytes, as the serial poll hands them over.
    for (size_t pos = 0; pos < stream.size(); pos += 400) {
      term.termWrite(std::string_view(stream).substr(pos, 400));
    }
    benchmark::DoNotOptimize(term.row());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_TermWriteMixed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
