// Benchmarks the SQLite key-value store: sets per second and what each set costs the game thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/store/key_value_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 1000;  // about the number of saved keys a long game ends up with

// A scratch folder for one benchmark run, removed afterwards.
class ScratchStore {
 public:
  explicit ScratchStore(const char* name)
      : dir_(fs::temp_directory_path() /
             (std::string("lanetown-bench-") + name + "-" + std::to_string(getpid()))) {
    lt::Log::SetConsole(false);
    fs::remove_all(dir_);
    store_ = lt::SqliteKeyValueStore::Open(dir_ / "store.db");
    for (int k = 0; k < kKeys; ++k) keys_.push_back("progress.key." + std::to_string(k));
  }
  ~ScratchStore() {
    store_.reset();
    fs::remove_all(dir_);
    lt::Log::SetConsole(true);
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  lt::SqliteKeyValueStore& store() { return *store_; }
  const std::string& key(int i) const { return keys_[static_cast<std::size_t>(i % kKeys)]; }

 private:
  fs::path dir_;
  std::unique_ptr<lt::SqliteKeyValueStore> store_;
  std::vector<std::string> keys_;
};

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Back-to-back sets over kKeys keys, the writer committing behind them.
void BM_StoreSetThroughput(benchmark::State& state) {
  ScratchStore scratch("throughput");
  int i = 0;
  for (auto _ : state) {
    scratch.store().SetInt(scratch.key(i), i);
    ++i;
  }
  auto start = Clock::now();
  scratch.store().Flush();
  state.counters["flush_ms"] = Micros(Clock::now() - start) / 1000.0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetThroughput);

// Times each of 200,000 sets on the game thread. The argument is the gap between sets in
// nanoseconds (0: back to back; 2000: a steady 500,000 sets a second), spun rather than slept so
// the stream stays steady.
void BM_StoreSetLatency(benchmark::State& state) {
  constexpr int kSets = 200'000;
  const auto gap = std::chrono::nanoseconds(state.range(0));
  std::vector<double> micros(kSets);
  double flushMs = 0.0;
  for (auto _ : state) {
    ScratchStore scratch("latency");
    auto next = Clock::now();
    for (int i = 0; i < kSets; ++i) {
      if (gap.count() > 0) {
        next += gap;
        while (Clock::now() < next) {
        }
      }
      auto before = Clock::now();
      scratch.store().SetInt(scratch.key(i), i);
      micros[static_cast<std::size_t>(i)] = Micros(Clock::now() - before);
    }
    auto start = Clock::now();
    scratch.store().Flush();
    flushMs = Micros(Clock::now() - start) / 1000.0;
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (kSets - 1))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["p99.9_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
  state.counters["over_50us"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 50.0));
  state.counters["over_1ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
  state.counters["flush_ms"] = flushMs;
  state.SetItemsProcessed(static_cast<int64_t>(kSets) * state.iterations());
}
BENCHMARK(BM_StoreSetLatency)->Arg(0)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// What Flush costs at exit or when the game goes to the background after a frame of sets.
void BM_StoreFlushAfterSets(benchmark::State& state) {
  ScratchStore scratch("flush");
  const int sets = static_cast<int>(state.range(0));
  int value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < sets; ++i) scratch.store().SetInt(scratch.key(i), ++value);
    state.ResumeTiming();
    scratch.store().Flush();
  }
}
BENCHMARK(BM_StoreFlushAfterSets)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
