// Run by tests/support/with-pulse.sh: an endless tone of TToneGen played
// through the real backend into a PulseAudio null sink, recorded from the
// sink's monitor. The sink's latency is long and fixed, so the checks are on
// what was recorded, never on when.
#include <gtest/gtest.h>

#include <thread>

#include "AlsaSound.h"
#include "PulseRecording.h"
#include "SoundSystem.h"
#include "ToneGen.h"
#include "Watchdog.h"

namespace {

using namespace std::chrono_literals;
using namespace alsatest;

TEST(ComponentPulseSink, EndlessToneLoopsWithoutAGapAndStopSilencesIt) {
  Watchdog watchdog("component pulse recording", 90s);
  ASSERT_NE(std::getenv("PULSE_TEST_SINK"), nullptr) << "run me through tests/support/with-pulse.sh";
  const Scratch scratch;
  Recorder recorder(scratch.path + "/monitor.raw");
  ASSERT_TRUE(recorder.Started());
  while (recorder.Bytes() < uintmax_t(kRecordRate) * 4 / 2) std::this_thread::sleep_for(10ms);

  platform::InstallSound(platform::MakeAlsaSound("Pelorin2", "org.pelorin.Pelorin2"));
  {
    // The panel's endless tone: 1000 ms at 96000 Hz, looped.
    TToneGen tone(nullptr);
    tone.SetFrequency(1000);
    tone.SetDuration(1000);
    tone.SetLoop(true);
    tone.SetRightVolume(100);
    tone.SetLeftVolume(100);
    tone.Play();
    // A new stream on a server that has idled starts late: the server takes
    // its first 80 ms and then nothing for up to two seconds. Past that, at
    // least three and a half loops.
    std::this_thread::sleep_for(5500ms);
    tone.Stop();
    std::this_thread::sleep_for(3s);  // past the sink's latency
  }
  platform::InstallSound(nullptr);
  recorder.Finish();

  const std::vector<int16_t> left = recorder.Channel(0);
  const std::vector<Segment> segments = Sounding(left);
  ASSERT_EQ(segments.size(), 1u) << "a gap or a second sound: " << Describe(segments);
  const Segment tone = segments[0];
  // At least three loops were heard, as one unbroken stretch.
  EXPECT_GT(tone.Length(), size_t(3 * kRecordRate)) << Describe(segments);

  // Past the first 100 ms, which the null sink may clip: 1000 Hz at full scale.
  const Segment steady{tone.begin + kRecordRate / 10, tone.end - kRecordRate / 100};
  const std::vector<size_t> crossings = RisingCrossings(left, steady);
  ASSERT_GT(crossings.size(), 3000u);
  for (size_t i = 1; i < crossings.size(); ++i) {
    const size_t spacing = crossings[i] - crossings[i - 1];
    ASSERT_TRUE(spacing >= 44 && spacing <= 45) << "period of " << spacing << " samples at " << crossings[i];
  }
  for (size_t at = steady.begin; at + kRecordRate / 1000 < steady.end; at += kRecordRate / 1000)
    ASSERT_GT(Peak(left, at, at + kRecordRate / 1000), 32000) << "a weak millisecond at " << at;
  // After the stop: silence to the end of the recording.
  EXPECT_LE(Peak(left, tone.end + kRecordRate / 100, left.size()), kQuiet);
  EXPECT_LE(Peak(recorder.Channel(1), tone.end + kRecordRate / 100, left.size()), kQuiet);
}

}  // namespace
