// The engine on the real ALSA backend and timers, played into the null sink
// of a private PulseAudio server (tests/support/with-pulse.sh) and recorded
// from its monitor. The sink resamples and has a long fixed latency, so the
// checks are on content: a sine of exactly 44100 / P Hz whose phase never
// jumps (no gap, no repeat, across halves and loop points), then one clean
// switch to the rebuilt table.
//
// The null sink takes its first 80 ms and then asks for nothing for about a
// second; the refills meanwhile rewrite the buffer as they must, so the sound
// jumps once at its very start. The checks begin after that settling time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "AlsaWaveOut.h"
#include "EngineFixture.h"
#include "SteadyTimers.h"

extern char** environ;

namespace tirvel::testing {
namespace {

constexpr double kRecordRate = 48000;  // the sink's own rate: no second resampling
constexpr size_t kWindow = 480;        // 10 ms
constexpr double kLevel = 8191;        // 50 % sine

// Least-squares fit of a cos + b sin + c at `frequency` to one window, with
// time counted from the recording's start so that phases compare across windows.
struct Fit {
  double amplitude;
  double phase;
  double residual;  // rms of what the sine leaves
};

Fit FitSine(const std::vector<int16_t>& x, size_t begin, double frequency) {
  double m[3][4] = {};
  for (size_t n = begin; n < begin + kWindow; ++n) {
    const double w = 2 * std::numbers::pi * frequency * n / kRecordRate;
    const double basis[3] = {std::cos(w), std::sin(w), 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += basis[r] * basis[c];
      m[r][3] += basis[r] * x[n];
    }
  }
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 3; ++r) {
      if (r == p) continue;
      const double f = m[r][p] / m[p][p];
      for (int c = 0; c < 4; ++c) m[r][c] -= f * m[p][c];
    }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], dc = m[2][3] / m[2][2];
  double error = 0;
  for (size_t n = begin; n < begin + kWindow; ++n) {
    const double w = 2 * std::numbers::pi * frequency * n / kRecordRate;
    const double e = x[n] - (a * std::cos(w) + b * std::sin(w) + dc);
    error += e * e;
  }
  return {std::hypot(a, b), std::atan2(b, a), std::sqrt(error / kWindow)};
}

bool Fits(const Fit& fit) {
  return std::abs(fit.amplitude - kLevel) < 0.1 * kLevel && fit.residual < 0.03 * kLevel;
}

double PhaseSpread(const std::vector<double>& phases) {
  std::complex<double> mean;
  for (double p : phases) mean += std::polar(1.0, p);
  double spread = 0;
  for (double p : phases) spread = std::max(spread, std::abs(std::arg(std::polar(1.0, p) / mean)));
  return spread;
}

pid_t StartRecording(const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {"parec", "-d", "ci.monitor", "--raw", "--format=s16le", "--rate=48000",
                        "--channels=1", "--latency-msec=20", nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

TEST(RealStreamTest, RecordingRepeatsTheTableThenSwitchesCleanly) {
  if (!std::getenv("PULSE_TEST_SINK")) GTEST_SKIP() << "needs tests/support/with-pulse.sh";
  const std::string file = std::string(std::getenv("HOME")) + "/tirvel-recording.raw";
  const pid_t recorder = StartRecording(file);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  ResetEngine();
  platform::InstallWaveOut(platform::MakeAlsaWaveOut());
  platform::InstallTimers(platform::MakeSteadyTimers());
  ASSERT_EQ(StartToneStream(), StreamResult::Ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(7500));
  BuildWaveTable(440, 50);  // P = 100: 441 Hz
  std::this_thread::sleep_for(std::chrono::seconds(7));
  StopToneStream();
  platform::InstallWaveOut(nullptr);
  platform::InstallTimers(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(recorder, SIGINT);
  int status = 0;
  waitpid(recorder, &status, 0);

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> x(bytes.size() / 2);
  std::memcpy(x.data(), bytes.data(), x.size() * 2);

  // Sounding windows, less two at each end (the stream's start and stop).
  std::vector<size_t> loud;
  for (size_t begin = 0; begin + kWindow <= x.size(); begin += kWindow) {
    double energy = 0;
    for (size_t n = begin; n < begin + kWindow; ++n) energy += double(x[n]) * x[n];
    if (std::sqrt(energy / kWindow) > 0.2 * kLevel) loud.push_back(begin);
  }
  ASSERT_GT(loud.size(), 1000u) << "less than 10 s of sound recorded";
  const size_t settled = 150;  // windows: 1.5 s
  const size_t first = loud[settled], last = loud[loud.size() - 3];
  EXPECT_EQ((last - first) / kWindow + 1, loud.size() - settled - 2) << "the sound has a silent gap";

  const double before = 44100.0 / 44, after = 44100.0 / 100;
  std::vector<double> phasesBefore, phasesAfter;
  std::vector<size_t> strays;
  size_t lastBefore = 0, firstAfter = 0;
  for (size_t begin = first; begin <= last; begin += kWindow) {
    const Fit a = FitSine(x, begin, before), b = FitSine(x, begin, after);
    if (Fits(a) && phasesAfter.empty()) {
      phasesBefore.push_back(a.phase);
      lastBefore = begin;
    } else if (Fits(b) && !phasesBefore.empty()) {
      if (phasesAfter.empty()) firstAfter = begin;
      phasesAfter.push_back(b.phase);
    } else {
      strays.push_back(begin);
    }
  }
  EXPECT_GE(phasesBefore.size(), 450u);
  EXPECT_GE(phasesAfter.size(), 450u);
  // The switch falls between two windows or inside one, which then fits
  // neither table; any other window that fits neither is a glitch.
  ASSERT_LE(strays.size(), 1u) << "glitch at " << strays.back() / kRecordRate << " s";
  EXPECT_EQ(firstAfter, lastBefore + (strays.size() + 1) * kWindow);
  // A gap or a repeat of any run that is not a whole number of periods turns the phase.
  EXPECT_LT(PhaseSpread(phasesBefore), 0.05);
  EXPECT_LT(PhaseSpread(phasesAfter), 0.05);
}

}  // namespace
}  // namespace tirvel::testing
