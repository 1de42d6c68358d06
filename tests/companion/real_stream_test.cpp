// The engine on the real ALSA backend and timers, played into the 44100 Hz
// null sink of a private PulseAudio server (tests/support/with-pulse.sh) and
// recorded from its monitor at the recorder's default latency, so the
// recording holds the exact samples. A 1000 Hz table has a period of 44
// samples: once the sound is in step, every recorded sample equals the one 44
// earlier, across halves and loop points, and any gap, repeat or jump of the
// read position shows as a break.
//
// The faults shown here: a server that takes a new stream's data late (it
// takes 80 ms, then nothing for up to two seconds), a server frozen for
// 0.3 s, a server that dies and comes back, a stop while the server is
// frozen, and a card whose clock runs 1 % fast or slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>

#include "AlsaWaveOut.h"
#include "EngineFixture.h"
#include "Log.h"
#include "SteadyTimers.h"
#include "alsa/CapturedLog.h"
#include "alsa/PulseRecording.h"
#include "alsa/Watchdog.h"

namespace tirvel::testing {
namespace {

using alsatest::Breaks;
using alsatest::kRecordRate;
using alsatest::Recorder;
using alsatest::Server;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr size_t kPeriod = 44;      // 1000 Hz
constexpr double kLevel = 8191;     // 50 % sine
constexpr int kTonePeak = 8000;     // the recorded tone reaches this

size_t Samples(double seconds) { return size_t(seconds * kRecordRate); }
double Seconds(size_t samples) { return double(samples) / kRecordRate; }

bool ServerAnswers() { return std::system("pactl info >/dev/null 2>&1") == 0; }

// This process's streams on the server, each as "Corked: yes" or "no".
std::vector<std::string> OurStreams() {
  std::vector<std::string> corked;
  for (auto& input : alsatest::SinkInputs())
    if (input["application.process.id"] == std::to_string(getpid())) corked.push_back(input["Corked"]);
  return corked;
}

bool PlayingOnServer() { return OurStreams() == std::vector<std::string>{"no"}; }

// Waits up to `limit` for what the server lists of this process to be `wanted`.
bool ServerLists(const std::vector<std::string>& wanted, seconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  while (OurStreams() != wanted) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

// The first sample of the tone in a recording, or its size when it has none.
size_t FirstSound(const std::vector<int16_t>& x, size_t from = 0) {
  for (size_t n = from; n < x.size(); ++n)
    if (std::abs(int(x[n])) > alsatest::kActive) return n;
  return x.size();
}

std::string Where(const std::vector<size_t>& breaks, size_t origin) {
  std::string out;
  for (size_t i = 0; i < breaks.size() && i < 8; ++i)
    out += std::to_string(int(1000 * (Seconds(breaks[i]) - Seconds(origin)))) + " ms; ";
  return out + "(" + std::to_string(breaks.size()) + " in all)";
}

// [begin, end) of `x` holds the 1000 Hz tone unbroken: every sample equals
// the one a period earlier, and it sounds (silence repeats too).
::testing::AssertionResult Unbroken(const std::vector<int16_t>& x, size_t begin, size_t end, size_t origin) {
  if (x.size() < end)
    return ::testing::AssertionFailure() << "recording ends " << Seconds(x.size()) - Seconds(origin)
                                         << " s after the start, wanted " << Seconds(end) - Seconds(origin);
  const std::vector<size_t> breaks = Breaks(x, kPeriod, begin, end);
  if (!breaks.empty())
    return ::testing::AssertionFailure() << "breaks at " << Where(breaks, origin) << "; sounding "
                                         << alsatest::Describe(alsatest::Sounding(x));
  if (alsatest::Peak(x, begin, end) < kTonePeak) return ::testing::AssertionFailure() << "no tone";
  if (alsatest::LongestQuiet(x, begin, end) > 4) return ::testing::AssertionFailure() << "a silent stretch";
  return ::testing::AssertionSuccess();
}

// Log lines of the run, for counting.
class RealStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_TEST_SINK")) GTEST_SKIP() << "needs tests/support/with-pulse.sh";
    if (!ServerAnswers()) ASSERT_TRUE(Server("start"));
    ResetEngine();
    platform::InstallWaveOut(platform::MakeAlsaWaveOut());
    platform::InstallTimers(platform::MakeSteadyTimers());
  }
  void TearDown() override {
    if (streaming_) StopToneStream();
    platform::InstallWaveOut(nullptr);
    platform::InstallTimers(nullptr);
    Server("thaw");
  }

  void Start() {
    ASSERT_EQ(StartToneStream(), StreamResult::Ok);
    streaming_ = true;
  }
  // How long the stop took.
  Clock::duration Stop() {
    const Clock::time_point begin = Clock::now();
    StopToneStream();
    streaming_ = false;
    return Clock::now() - begin;
  }
  std::string Path(const char* name) const { return scratch_.path + "/" + name; }
  // Starts the stream on a server that has idled 5 s (its sink asleep), lets
  // it play for `playing` and stops it: what was heard.
  std::vector<int16_t> StartOnAnIdleServerAndListen(seconds playing) {
    Recorder recorder(Path("idle.raw"), 1);
    EXPECT_TRUE(recorder.Started());
    std::this_thread::sleep_for(seconds(5));
    Start();
    std::this_thread::sleep_for(playing);
    Clock::time_point stopped;
    return StopAndListen(recorder, &stopped);
  }
  // Stops the stream, then the recording once the tail has reached it; what
  // was heard, and when the stream was stopped.
  std::vector<int16_t> StopAndListen(Recorder& recorder, Clock::time_point* stopped) {
    *stopped = Clock::now();
    Stop();
    std::this_thread::sleep_for(milliseconds(300));
    recorder.Finish();
    return recorder.Channel(0);
  }
  alsatest::Scratch scratch_;
  alsatest::Watchdog watchdog_{::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds(90)};
  bool streaming_ = false;
};

// From the first sound to the stop: the tone that ends at the recording's
// last sound, less a period at each end.
::testing::AssertionResult UnbrokenFromTheFirstSound(const std::vector<int16_t>& x) {
  const size_t first = FirstSound(x);
  size_t end = x.size();
  while (end > first && std::abs(int(x[end - 1])) <= alsatest::kActive) --end;
  if (end < first + Samples(1)) return ::testing::AssertionFailure() << "less than a second of tone";
  return Unbroken(x, first + kPeriod, end - kPeriod, first);
}

// A card whose clock runs off the system's, 1 % fast or slow (the server's
// sink under libfaketime), started on a server that has idled: every sample
// from the first sound to the stop equals the one a period earlier. A device
// that runs off is followed by whole periods, never by a skip or a repeat of
// anything else; before, a fast card clicked every 15 s and a slow one every
// 6 s.
class DriftingCardTest : public RealStreamTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_TEST_SINK")) GTEST_SKIP() << "needs tests/support/with-pulse.sh";
    Server("stop");
    ASSERT_TRUE(Server(std::string("start ") + GetParam()));
    RealStreamTest::SetUp();
  }
  void TearDown() override {
    RealStreamTest::TearDown();
    Server("stop");
    Server("start");
  }
};

TEST_P(DriftingCardTest, EverySampleEqualsTheOneAPeriodEarlierFromTheFirstSound) {
  EXPECT_TRUE(UnbrokenFromTheFirstSound(StartOnAnIdleServerAndListen(seconds(40))));
}

INSTANTIATE_TEST_SUITE_P(Cards, DriftingCardTest, ::testing::Values("1.01", "0.99"),
                         [](const auto& info) { return std::string(info.param)[0] == '1' ? "Fast" : "Slow"; });

TEST_F(RealStreamTest, InStepFromTheFirstSoundOfAStartOnAnIdleServer) {
  EXPECT_TRUE(UnbrokenFromTheFirstSound(StartOnAnIdleServerAndListen(seconds(11))));
}

// A server frozen for 0.3 s: what is heard is the tone, the freeze's own
// silence, and the tone again, each side exact from the moment it sounds.
TEST_F(RealStreamTest, OnlyTheFreezesSilenceIsMissing) {
  Recorder recorder(Path("freeze.raw"), 1);
  ASSERT_TRUE(recorder.Started());
  std::this_thread::sleep_for(milliseconds(500));
  Start();
  std::this_thread::sleep_for(seconds(4));
  ASSERT_TRUE(Server("freeze"));
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_TRUE(Server("thaw"));
  std::this_thread::sleep_for(seconds(4));
  Clock::time_point stopped;
  const std::vector<int16_t> x = StopAndListen(recorder, &stopped);
  const std::vector<alsatest::Segment> sounding = alsatest::Sounding(x);
  ASSERT_EQ(sounding.size(), 2u) << alsatest::Describe(sounding);
  const size_t silence = sounding[1].begin - sounding[0].end;
  EXPECT_LT(Seconds(silence), 0.36) << "more than the freeze is silent";
  EXPECT_GT(Seconds(sounding[1].Length()), 3.0);
  for (const alsatest::Segment& part : sounding)
    EXPECT_TRUE(Unbroken(x, part.begin + kPeriod, part.end - kPeriod, sounding[0].begin));
}

TEST_F(RealStreamTest, ServerThatDiesIsLoggedOnceAndTheToneComesBackByItself) {
  alsatest::CapturedLog log;
  auto recorder = std::make_unique<Recorder>(Path("before.raw"), 1);
  Start();
  std::this_thread::sleep_for(seconds(3));
  ASSERT_TRUE(Server("kill"));
  std::this_thread::sleep_for(milliseconds(1500));
  const Clock::time_point built = Clock::now();
  BuildWaveTable(1000, 50);  // the dialog's call, while the device is away
  EXPECT_LT(Clock::now() - built, seconds(1));
  ASSERT_TRUE(Server("start"));
  const Clock::time_point restarted = Clock::now();
  recorder = std::make_unique<Recorder>(Path("after.raw"), 1);
  ASSERT_TRUE(recorder->Started());
  ServerLists({"no"}, seconds(5));
  const double comeback = std::chrono::duration<double>(Clock::now() - restarted).count();
  std::printf("the stream is back %.2f s after the server\n", comeback);
  EXPECT_TRUE(PlayingOnServer()) << "the stream did not come back by itself";
  EXPECT_LT(comeback, 3.0);
  std::this_thread::sleep_for(seconds(8));
  recorder->Finish();
  EXPECT_EQ(log.Count("went away"), 1u);

  // Clean from its first sound, across the new server's slow start.
  const std::vector<int16_t> x = recorder->Channel(0);
  ASSERT_LT(FirstSound(x), x.size()) << "the tone did not come back";
  EXPECT_TRUE(UnbrokenFromTheFirstSound(x));

  // Gone again: the stop does not wait for it.
  ASSERT_TRUE(Server("kill"));
  std::this_thread::sleep_for(milliseconds(500));
  const Clock::duration stop = Stop();
  std::printf("stop with the server gone: %.0f ms\n", std::chrono::duration<double, std::milli>(stop).count());
  EXPECT_LT(stop, milliseconds(500));
  ASSERT_TRUE(Server("start"));
}

TEST_F(RealStreamTest, StopReturnsAtOnceWhileTheServerIsFrozen) {
  Start();
  std::this_thread::sleep_for(seconds(2));
  ASSERT_TRUE(Server("freeze"));
  // A stop that waits for the server would wait for ever: thaw it after a
  // while, so that such a stop fails on its time instead of hanging.
  std::mutex lock;
  std::condition_variable stopped;
  bool done = false;
  std::thread thawer([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!stopped.wait_for(hold, seconds(5), [&] { return done; })) Server("thaw");
  });
  const Clock::duration stop = Stop();
  {
    std::lock_guard<std::mutex> hold(lock);
    done = true;
  }
  stopped.notify_all();
  thawer.join();
  std::printf("stop with the server frozen: %.0f ms\n", std::chrono::duration<double, std::milli>(stop).count());
  EXPECT_LT(stop, milliseconds(500));
  platform::InstallWaveOut(nullptr);  // no device is left to wait for
  EXPECT_TRUE(Server("thaw"));
}

// A mixer lists this program as playing only while it plays: open and not
// yet written, or reset, its one stream is corked; written again, that one
// stream plays. Streams are replaced, never piled up.
TEST_F(RealStreamTest, StreamIsCorkedWhileNothingPlays) {
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, 0, &g_waveFormat, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_TRUE(ServerLists({"yes"}, seconds(2))) << "open, not yet written";
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_TRUE(ServerLists({}, seconds(2))) << "closed";

  Start();
  EXPECT_TRUE(ServerLists({"no"}, seconds(2))) << "playing";
  ASSERT_EQ(waveOutReset(g_waveOut), MMSYSERR_NOERROR);
  EXPECT_TRUE(ServerLists({"yes"}, seconds(2))) << "reset";
  ASSERT_EQ(waveOutWrite(g_waveOut, &g_waveHeader, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_TRUE(ServerLists({"no"}, seconds(2))) << "written again";
  Stop();
  EXPECT_TRUE(ServerLists({}, seconds(2))) << "stopped";
}

// --- A change of table, heard cleanly ------------------------------------------

constexpr size_t kWindow = 441;  // 10 ms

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

TEST_F(RealStreamTest, RecordingRepeatsTheTableThenSwitchesCleanly) {
  Recorder recorder(Path("switch.raw"), 1);
  ASSERT_TRUE(recorder.Started());
  std::this_thread::sleep_for(milliseconds(500));
  Start();
  std::this_thread::sleep_for(milliseconds(8500));
  BuildWaveTable(440, 50);  // P = 100: 441 Hz
  std::this_thread::sleep_for(seconds(7));
  Clock::time_point stopped;
  const std::vector<int16_t> x = StopAndListen(recorder, &stopped);

  // Sounding windows, less two at the end (the stream's stop).
  std::vector<size_t> loud;
  for (size_t begin = 0; begin + kWindow <= x.size(); begin += kWindow) {
    double energy = 0;
    for (size_t n = begin; n < begin + kWindow; ++n) energy += double(x[n]) * x[n];
    if (std::sqrt(energy / kWindow) > 0.2 * kLevel) loud.push_back(begin);
  }
  ASSERT_GT(loud.size(), 1000u) << "less than 10 s of sound recorded";
  // The start settles within three seconds (the server's slow first take).
  const size_t settled = 300;  // windows: 3 s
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
  ASSERT_LE(strays.size(), 1u) << "glitch at " << Seconds(strays.back()) << " s";
  EXPECT_EQ(firstAfter, lastBefore + (strays.size() + 1) * kWindow);
  // A gap or a repeat of any run that is not a whole number of periods turns the phase.
  EXPECT_LT(PhaseSpread(phasesBefore), 0.05);
  EXPECT_LT(PhaseSpread(phasesAfter), 0.05);
  // And sample for sample, each table repeats exactly on its side of the switch.
  EXPECT_TRUE(Breaks(x, kPeriod, first, lastBefore).empty());
  EXPECT_TRUE(Breaks(x, 100, firstAfter + 100, last).empty());
}

}  // namespace
}  // namespace tirvel::testing
