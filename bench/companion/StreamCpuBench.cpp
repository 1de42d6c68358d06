// What streaming Tirvel's default tone costs in CPU, against SoX streaming
// the same tone (1000 Hz sine, 44100 Hz mono 16-bit) through ALSA "default"
// into the same sink in the same run. Each program plays alone for a while,
// and the time its threads spend on a CPU is measured once its stream plays,
// over kMeasured, with the sound server's time over the same stretch (the
// server's work grows with how often a client asks it for little).
//
// Run by hand on the desktop's server or on a private one:
//   tests/support/with-pulse.sh build/bench/companion/companion_stream_cpu_bench
// It skips itself when no sound server answers. Counters, per second of
// streaming: cpu_ms (the program's threads), server_ms (the server's),
// and ratio_to_sox (Tirvel's cpu_ms over SoX's; the target is at most 1).
// BM_StreamCpuOnTheNullDevice streams to ALSA's null device instead (a
// configuration of its own, no server), which takes whatever it is given at
// once: paced by the clock alone, the target is under 20 ms a second (2 %
// of a core).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alsa/PulseRecording.h"
#include "support/ProcessCpu.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kMeasured{20};

using alsatest::Output;
using benchsupport::CpuNanoseconds;
using benchsupport::ServerPid;

// `pid`'s stream plays on the server.
bool Playing(pid_t pid) {
  for (auto& input : alsatest::SinkInputs())
    if (input["application.process.id"] == std::to_string(pid) && input["Corked"] == "no") return true;
  return false;
}

struct Cost {
  double cpuMsPerSecond = 0;
  double serverMsPerSecond = 0;
};

// The CPU time of `args` streaming, once `playing` says it plays (and past
// its start), over kMeasured; with the server's, when there is one.
std::optional<Cost> MeasureStreaming(std::vector<std::string> args, std::optional<pid_t> server,
                                     bool (*playing)(pid_t), char** env = environ) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (!playing(pid) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::optional<Cost> cost;
  if (playing(pid)) {
    // Past the start: its slow first take and the program's own set-up.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu = CpuNanoseconds(pid), serverCpu = server ? CpuNanoseconds(*server) : 0;
    const Clock::time_point begin = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    cost = Cost{(CpuNanoseconds(pid) - cpu) / 1e6 / seconds,
                server ? (CpuNanoseconds(*server) - serverCpu) / 1e6 / seconds : 0};
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return cost;
}

void BM_StreamCpuAgainstSox(benchmark::State& state) {
  const std::optional<pid_t> server = ServerPid();
  if (!server || std::system("pactl info >/dev/null 2>&1") != 0) {
    state.SkipWithError("no sound server answers");
    for (auto _ : state) {
    }
    return;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::optional<Cost> tirvel, sox;
  for (auto _ : state) {
    tirvel = MeasureStreaming({TIRVEL_PROGRAM}, *server, &Playing);
    // 50 % of full scale, as Tirvel plays it.
    sox = MeasureStreaming({"sox", "-q", "-n", "-r", "44100", "-c", "1", "-b", "16", "-t", "alsa", "default",
                            "synth", "60", "sine", "1000", "vol", "0.5"},
                           *server, &Playing);
  }
  if (!tirvel || !sox) {
    state.SkipWithError("a stream did not play");
    return;
  }
  state.counters["tirvel_cpu_ms"] = tirvel->cpuMsPerSecond;
  state.counters["tirvel_server_ms"] = tirvel->serverMsPerSecond;
  state.counters["sox_cpu_ms"] = sox->cpuMsPerSecond;
  state.counters["sox_server_ms"] = sox->serverMsPerSecond;
  state.counters["ratio_to_sox"] = tirvel->cpuMsPerSecond / sox->cpuMsPerSecond;
}
BENCHMARK(BM_StreamCpuAgainstSox)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StreamCpuOnTheNullDevice(benchmark::State& state) {
  alsatest::Scratch home;
  std::ofstream(home.path + "/.asoundrc") << "pcm.!default { type null }\n";
  // This HOME's configuration, and no sound server to take "default" over.
  std::vector<std::string> vars = {"HOME=" + home.path, "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name != "HOME" && name != "XDG_RUNTIME_DIR" && name != "PULSE_SERVER" && name != "QT_QPA_PLATFORM")
      vars.push_back(var);
  }
  std::vector<char*> env;
  for (std::string& v : vars) env.push_back(v.data());
  env.push_back(nullptr);
  std::optional<Cost> tirvel;
  for (auto _ : state) tirvel = MeasureStreaming({TIRVEL_PROGRAM}, std::nullopt, [](pid_t) { return true; }, env.data());
  if (!tirvel) {
    state.SkipWithError("Tirvel did not start");
    return;
  }
  state.counters["tirvel_cpu_ms"] = tirvel->cpuMsPerSecond;
}
BENCHMARK(BM_StreamCpuOnTheNullDevice)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
