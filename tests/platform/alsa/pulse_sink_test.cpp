// Run by tests/support/with-pulse.sh: plays through the real backend into a
// PulseAudio null sink while `parec` records the sink's monitor, then looks
// at the recording. The sink has a long fixed latency, so everything here is
// judged on what was recorded, never on when.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AlsaNames.h"
#include "AlsaSound.h"
#include "PulseRecording.h"
#include "TestImages.h"
#include "Watchdog.h"

// libpulse is not built with ThreadSanitizer: its own atomics order its
// threads where the sanitizer cannot see them, so races it reports inside
// libpulse are noise. A race in our code carries no libpulse frame and
// still shows.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulse\n"; }

namespace {

using namespace std::chrono_literals;
using namespace alsatest;

constexpr const char* kProgramName = "Pelorin2 sound test";
constexpr int kAmplitude = 16000;

TEST(PulseSink, OneShotPlaysWholeLoopRunsWithoutGapAndStopSilences) {
  // First, while this is the only thread: naming sets the environment.
  platform::NameStreamsAfter(kProgramName, "org.pelorin.Pelorin2");
  alsatest::Watchdog watchdog("pulse sink recording", 90s);
  ASSERT_NE(std::getenv("PULSE_TEST_SINK"), nullptr)
      << "run me through tests/support/with-pulse.sh";
  const Scratch scratch;
  Recorder recorder(scratch.path + "/monitor.raw");
  ASSERT_TRUE(recorder.Started());
  while (recorder.Bytes() < uintmax_t(kRecordRate) * 4 / 2) std::this_thread::sleep_for(10ms);

  const alsatest::Format format{1, 96000, 16};
  // A 1000 Hz sine: 96 frames a period, so a 50 ms image loops seamlessly.
  // The one-shot ends in 50 ms of 2000 Hz, to tell its end in the recording.
  std::vector<int> tone = alsatest::Sine(format, 14400, 1000, kAmplitude);
  const std::vector<int> end = alsatest::Sine(format, 4800, 2000, kAmplitude);
  tone.insert(tone.end(), end.begin(), end.end());
  const auto burst = alsatest::MakeImage(format, tone);
  const auto loop = alsatest::MakeImage(format, alsatest::Sine(format, 4800, 1000, kAmplitude));
  std::string sinkInputs;
  platform::AlsaSoundStatus status;
  {
    platform::AlsaSound sound;
    sound.SetVolume(0, 0x7FFFFFFF);                                   // left full, right at half
    ASSERT_TRUE(sound.PlaySound(burst.data(), nullptr, SND_MEMORY));  // 200 ms, waited for
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(sound.PlaySound(loop.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    std::this_thread::sleep_for(1500ms);
    sinkInputs = Output("pactl list sink-inputs");
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
    status = sound.Status();
    // Well past the sink's latency, so that any sound left would be recorded.
    std::this_thread::sleep_for(3s);
  }
  recorder.Finish();

  EXPECT_NE(sinkInputs.find(std::string("application.name = \"") + kProgramName + "\""),
            std::string::npos)
      << sinkInputs;
  EXPECT_NE(sinkInputs.find("application.icon_name = \"org.pelorin.Pelorin2\""), std::string::npos)
      << sinkInputs;
  EXPECT_EQ(status.underruns, 0u);
  EXPECT_EQ(status.deviceLosses, 0u);

  const std::vector<int16_t> left = recorder.Channel(0);
  const std::vector<int16_t> right = recorder.Channel(1);
  const std::vector<Segment> segments = Sounding(left);
  ASSERT_EQ(segments.size(), 2u) << Describe(segments);
  const Segment& once = segments[0];
  const Segment& looped = segments[1];

  // The synchronous sound was heard to its last period before the call
  // returned and stopped the stream: it closes with 50 ms of 2000 Hz. (Its
  // first tens of milliseconds may be missing and leave a glitch: the null
  // sink loses the start of every stream, aplay's too.)
  const std::vector<size_t> onceCrossings = RisingCrossings(left, once);
  size_t tailFrom = 0;
  for (size_t k = 1; k < onceCrossings.size(); ++k)
    if (std::abs(double(onceCrossings[k] - onceCrossings[k - 1]) - 44.1) <= 1)
      tailFrom = onceCrossings[k];
  ASSERT_NE(tailFrom, 0u) << "no 1000 Hz part in " << Describe(segments);
  EXPECT_NEAR(double(once.end - tailFrom), 0.05 * kRecordRate, 0.001 * kRecordRate)
      << Describe(segments);
  for (size_t k = 1; k < onceCrossings.size(); ++k)
    if (onceCrossings[k - 1] >= tailFrom)
      EXPECT_NEAR(double(onceCrossings[k] - onceCrossings[k - 1]), 22.05, 1.0)
          << "crossing at " << onceCrossings[k];

  // The loop, past its start: every millisecond reaches the tone's peak (no
  // gap at a seam) and rising zero crossings come 44.1 samples apart (a
  // steady 1000 Hz, no sample lost or repeated).
  EXPECT_GE(looped.Length(), size_t(kRecordRate)) << Describe(segments);
  const size_t period = kRecordRate / 1000;
  const Segment steady{looped.begin + kRecordRate / 10, looped.end - 2 * period};
  for (size_t at = steady.begin; at + period < steady.end; at += period)
    ASSERT_GE(Peak(left, at, at + period), kAmplitude * 9 / 10)
        << "dip at " << at << " (" << Describe(segments) << ")";
  const std::vector<size_t> loopCrossings = RisingCrossings(left, steady);
  for (size_t k = 1; k < loopCrossings.size(); ++k)
    ASSERT_NEAR(double(loopCrossings[k] - loopCrossings[k - 1]), 44.1, 1.0)
        << "crossing at " << loopCrossings[k];
  EXPECT_GE(loopCrossings.size(), 900u);

  // The gain inside the player: right at half of left.
  const int peakLeft = Peak(left, steady.begin, steady.end);
  const int peakRight = Peak(right, steady.begin, steady.end);
  EXPECT_NEAR(peakLeft, kAmplitude, kAmplitude * 0.03);
  EXPECT_NEAR(peakRight, kAmplitude / 2, kAmplitude * 0.03);

  // After the stop, silence to the end of a recording that went on well
  // past the sink's latency.
  ASSERT_GE(left.size() - looped.end, size_t(kRecordRate) / 2) << Describe(segments);
  EXPECT_LE(Peak(left, looped.end + period, left.size()), kQuiet);
  EXPECT_LE(Peak(right, looped.end + period, right.size()), kQuiet);
  // Before it, silence (but for the resampler's ringing into its first cycle).
  EXPECT_LE(Peak(left, 0, once.begin - std::min(once.begin, period)), kQuiet);
}

}  // namespace
