// Load and save of a full message store (2000 messages, 3.3 MB) against a
// plain read and write of the same bytes, to see what the record handling
// and the atomic replace cost on top of the file I/O.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "messages/SmsData.h"
#include "platform/files/FileIo.h"
#include "tests/support/TempDir.h"

namespace {

struct FullStoreFile {
  std::filesystem::path dir;
  std::string path;
  std::vector<uint8_t> bytes;

  FullStoreFile() {
    dir = testsupport::MakeTempDir("stores-bench");
    path = (dir / "SmsData.dat").string();
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    for (int f = 0; f < SMS_FOLDER_COUNT; ++f) w.U16(SMS_FOLDER_CAPACITY);
    for (int f = 0; f < SMS_FOLDER_COUNT; ++f)
      for (int i = 0; i < SMS_FOLDER_CAPACITY; ++i) {
        SmsRecord r;
        r.m_nStatus = 1;
        r.m_dtTime.m_dt = 45000.0 - i;
        r.SetNumber(u"+8613800138000");
        r.SetText(std::u16string(155, u'x'));
        r.m_nKeep = 1;
        r.Write(w);
      }
    bytes = out;
    platform::ReplaceFileAtomically(path, bytes);
  }
  ~FullStoreFile() { std::filesystem::remove_all(dir); }
};

FullStoreFile& File() {
  static FullStoreFile file;
  return file;
}

void BM_StoreLoad(benchmark::State& state) {
  CSmsData store(File().path);
  for (auto _ : state) benchmark::DoNotOptimize(store.Load());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadFileBytes(File().path, bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

// The pair side by side, interleaved so that the machine's drift hits both
// alike: a store load against a plain read of the same file, and their ratio.
void BM_LoadOverPlainRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  CSmsData store(File().path);
  std::vector<uint8_t> bytes;
  std::vector<double> ratios;
  double load = 0, read = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(platform::ReadFileBytes(File().path, bytes));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(store.Load());
    const auto t2 = Clock::now();
    const double r = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double l = std::chrono::duration<double, std::milli>(t2 - t1).count();
    read += r;
    load += l;
    ratios.push_back(l / r);
  }
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read / n;
  state.counters["load_ms"] = load / n;
  state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

void BM_StoreSerialize(benchmark::State& state) {
  CSmsData store(File().path);
  store.Load();
  for (auto _ : state) benchmark::DoNotOptimize(store.Serialize());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

void BM_StoreSave(benchmark::State& state) {
  CSmsData store(File().path);
  store.Load();
  for (auto _ : state) benchmark::DoNotOptimize(store.Save());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

void BM_PlainAtomicWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReplaceFileAtomically(File().path, File().bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

// Truncate and write in place, no flush: what the store did before it
// saved atomically (and what a crash could cut short).
void BM_PlainOverwrite(benchmark::State& state) {
  for (auto _ : state) {
    FILE* f = std::fopen(File().path.c_str(), "wb");
    std::fwrite(File().bytes.data(), 1, File().bytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

}  // namespace

BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOverPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOverwrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
