// The refill's copy run and the slowest table build (a 1 Hz sine: 44,100
// sine evaluations), each also as a share of the 200 ms a refill has before
// the half it writes starts to play ("of_slack": 1.0 would use all of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Engine.h"

namespace {

constexpr double kSlackSeconds = 0.2;

template <class Work>
void Measure(benchmark::State& state, Work work) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["of_slack"] = benchmark::Counter(seconds / kSlackSeconds, benchmark::Counter::kAvgIterations);
}

void BM_CopyRun(benchmark::State& state) {
  std::vector<int16_t> buffer(tirvel::kBufferSamples);
  tirvel::g_sampleBuffer = buffer.data();
  tirvel::g_waveform = 0;
  tirvel::BuildWaveTable(static_cast<int32_t>(state.range(0)), 50);
  Measure(state, [] {
    std::lock_guard<std::mutex> hold(tirvel::g_tableLock);
    tirvel::CopyRun();
    benchmark::DoNotOptimize(tirvel::g_sampleBuffer);
  });
  state.SetItemsProcessed(state.iterations() * tirvel::kHalfSamples);
  tirvel::g_sampleBuffer = nullptr;
}
// The period changes only the wrap of the read position: 2, 44 and 44,100 samples.
BENCHMARK(BM_CopyRun)->Arg(22050)->Arg(1000)->Arg(1);

void BM_BuildOneHertzSine(benchmark::State& state) {
  tirvel::g_waveform = 0;
  Measure(state, [] { tirvel::BuildWaveTable(1, 100); });
  benchmark::DoNotOptimize(tirvel::g_waveTable.data());
  state.SetItemsProcessed(state.iterations() * tirvel::kTableLength);
}
BENCHMARK(BM_BuildOneHertzSine);

}  // namespace

BENCHMARK_MAIN();
