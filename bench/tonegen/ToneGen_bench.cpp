// Building wave images, each timed against a memcpy of the same number of
// bytes in the same run: counter vs_memcpy is build time ÷ copy time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ToneGen.h"

namespace {

using Clock = std::chrono::steady_clock;

// The Prepare call before the loop finds out whether these settings give an image at all and how
// large it is. The loop then rebuilds the same image on the same object.
void BuildImage(benchmark::State& state, int16_t duration, bool stereo, TTGWave wave, int16_t frequency) {
  TToneGen tone;
  tone.SetDuration(duration);
  tone.SetStereo(stereo);
  tone.SetWaveform(wave);
  tone.SetFrequency(frequency);
  if (!tone.Prepare()) {
    state.SkipWithError("no image");
    return;
  }
  const uint8_t* header = tone.GetDataBuffer();
  // Bytes 40 to 43 hold the data length, lowest byte first; 44 header bytes and 32 more are added.
  // The largest image has 32767 * 96 * 4 = 12582528 data bytes, so size is 12582604. The top byte
  // is widened before its shift so that it cannot reach an int's sign bit.
  const size_t size = 44 + (header[40] | header[41] << 8 | header[42] << 16 | size_t{header[43]} << 24) + 32;
  std::vector<uint8_t> from(size, 1), to(size, 0);
  std::memcpy(to.data(), from.data(), size);

  double build = 0, copy = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(tone.Prepare());
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), size);
    // Nothing reads `to`, so the compiler is told that memory may be read here and keeps the copy.
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    build += std::chrono::duration<double>(t1 - t0).count();
    copy += std::chrono::duration<double>(t2 - t1).count();
    // The iteration time is the build alone; the copy shows up in the counters.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["memcpy_ms"] = copy / n * 1e3;
  // Both are totals over the same iterations, so their number cancels out.
  state.counters["vs_memcpy"] = build / copy;
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
}

// The largest image: 32767 ms of 16-bit stereo at 96000 Hz, 12582604 bytes.
BENCHMARK_CAPTURE(BuildImage, largest_sine_440Hz, 32767, true, tgSine, 440)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, largest_square_440Hz, 32767, true, tgSquare, 440)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, largest_triangle_440Hz, 32767, true, tgTriangle, 440)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, largest_sawtooth_440Hz, 32767, true, tgSawtooth, 440)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, largest_noise, 32767, true, tgNoise, 440)->UseManualTime()->Unit(benchmark::kMillisecond);
// The shortest periods make the most period boundaries.
BENCHMARK_CAPTURE(BuildImage, largest_sine_20000Hz, 32767, true, tgSine, 20000)->UseManualTime()->Unit(benchmark::kMillisecond);
// A period is 96000 / 20 = 4800 samples here, against 4.8 at 20000 Hz.
BENCHMARK_CAPTURE(BuildImage, largest_sine_20Hz, 32767, true, tgSine, 20)->UseManualTime()->Unit(benchmark::kMillisecond);
// The panel's endless tone: 1000 ms of 16-bit mono at 96000 Hz.
BENCHMARK_CAPTURE(BuildImage, endless_sine_1000Hz, 1000, false, tgSine, 1000)->UseManualTime()->Unit(benchmark::kMillisecond);
// One second of mono is 96000 * 2 = 192000 data bytes, so size is 192076.
BENCHMARK_CAPTURE(BuildImage, endless_square_1000Hz, 1000, false, tgSquare, 1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, endless_triangle_1000Hz, 1000, false, tgTriangle, 1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, endless_sawtooth_1000Hz, 1000, false, tgSawtooth, 1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildImage, endless_noise, 1000, false, tgNoise, 1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
