// What Pelorin2's sound player costs in CPU per second of endless tone (a
// 1000 Hz sine as the panel makes it: 1 s at 96000 Hz mono 16-bit, looped,
// which the player writes as stereo), with nothing else in the process
// running: on ALSA's "null" device, which takes everything at once so that
// the player feeds it by the clock; on "default", a sound server's sink; and
// SoX playing the same tone through "default" into the same sink, for
// comparison. The process's CPU time is read over kMeasured once the tone
// plays, with the sound server's over the same stretch (it resamples both).
//
// Run by hand, on the desktop's server or on a private one:
//   tests/support/with-pulse.sh build/bench/panel/panel_player_cpu_bench
// The "default" runs skip themselves when no sound server answers.
// Counters, per second of tone: cpu_ms (the player's process, or SoX's),
// percent_of_core, server_ms (the server's).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AlsaSound.h"
#include "alsa/TestImages.h"
#include "support/ProcessCpu.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kMeasured{20};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double CpuSecondsOf(pid_t pid) { return benchsupport::CpuNanoseconds(pid) / 1e9; }

// The server, when it answers.
std::optional<pid_t> ServerPid() {
  const std::optional<pid_t> pid = benchsupport::ServerPid();
  if (!pid || std::system("pactl info >/dev/null 2>&1") != 0) return std::nullopt;
  return pid;
}

struct Cost {
  double cpuMs = 0, serverMs = 0;  // per second
};

void Report(benchmark::State& state, const Cost& cost) {
  state.counters["cpu_ms"] = cost.cpuMs;
  state.counters["percent_of_core"] = cost.cpuMs / 10;
  state.counters["server_ms"] = cost.serverMs;
}

// Measures `cpu` (seconds) and the server's over kMeasured.
template <class Cpu>
Cost Measure(Cpu cpu, std::optional<pid_t> server) {
  const double before = cpu(), serverBefore = server ? CpuSecondsOf(*server) : 0;
  const Clock::time_point begin = Clock::now();
  std::this_thread::sleep_for(kMeasured);
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  Cost cost;
  cost.cpuMs = (cpu() - before) * 1000 / seconds;
  if (server) cost.serverMs = (CpuSecondsOf(*server) - serverBefore) * 1000 / seconds;
  return cost;
}

void PlayerOn(benchmark::State& state, const char* device, std::optional<pid_t> server) {
  platform::AlsaSoundOptions options;
  options.device = device;
  platform::AlsaSound sound(platform::RealAlsaApi(), options);
  const alsatest::Format format{1, 96000, 16};
  const std::vector<uint8_t> image = alsatest::MakeImage(format, alsatest::Sine(format, 96000, 1000, 32767));
  Cost cost;
  for (auto _ : state) {
    if (!sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP)) break;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past the start
    if (!sound.Status().running) break;
    cost = Measure(ProcessCpuSeconds, server);
    sound.PlaySound(nullptr, nullptr, 0);
  }
  if (cost.cpuMs == 0) {
    state.SkipWithError("the tone did not play");
    return;
  }
  Report(state, cost);
}

void BM_PlayerOnTheNullDevice(benchmark::State& state) { PlayerOn(state, "null", std::nullopt); }
BENCHMARK(BM_PlayerOnTheNullDevice)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlayerOnTheServer(benchmark::State& state) {
  const std::optional<pid_t> server = ServerPid();
  if (!server) {
    state.SkipWithError("no sound server answers");
    for (auto _ : state) {
    }
    return;
  }
  PlayerOn(state, "default", server);
}
BENCHMARK(BM_PlayerOnTheServer)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SoxOnTheServer(benchmark::State& state) {
  const std::optional<pid_t> server = ServerPid();
  std::optional<Cost> cost;
  for (auto _ : state) {
    if (!server) break;
    std::vector<std::string> args = {"sox", "-q", "-n", "-r", "96000", "-c", "1", "-b", "16", "-t", "alsa",
                                     "default", "synth", "60", "sine", "1000"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) break;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    cost = Measure([pid] { return CpuSecondsOf(pid); }, server);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (!cost) {
    state.SkipWithError("no sound server answers, or SoX did not start");
    return;
  }
  Report(state, *cost);
}
BENCHMARK(BM_SoxOnTheServer)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
