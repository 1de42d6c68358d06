// Run by tests/support/with-pulse.sh: the real window on the offscreen
// platform with the real ALSA backend, played into a PulseAudio null sink
// whose monitor is recorded. The user's steps are keys and clicks; the checks
// are on what the sink heard, never on when (its latency is long and fixed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "AlsaSound.h"
#include "Forms.h"
#include "PanelFixture.h"
#include "Pelorin2.h"
#include "PulseRecording.h"
#include "SoundSystem.h"
#include "Watchdog.h"

namespace {

using namespace std::chrono_literals;
using namespace alsatest;

void Key(Qt::Key key, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(Form1->windowHandle(), key);
}

// Stretches of sound with less than `gap` of silence between them.
std::vector<Segment> Runs(const std::vector<Segment>& sounding, size_t gap) {
  std::vector<Segment> out;
  for (const Segment& s : sounding) {
    if (!out.empty() && s.begin - out.back().end < gap)
      out.back().end = s.end;
    else
      out.push_back(s);
  }
  return out;
}

// Spacings of the rising zero crossings, in samples; 48 at 1000 Hz, 40 at 1200 Hz.
std::vector<size_t> Spacings(const std::vector<int16_t>& s, Segment within) {
  const std::vector<size_t> crossings = RisingCrossings(s, within);
  std::vector<size_t> out;
  for (size_t i = 1; i < crossings.size(); ++i) out.push_back(crossings[i] - crossings[i - 1]);
  return out;
}

TEST(PanelOnAPulseSink, EndlessToneKnobTurnStopAndTimedToneAsHeard) {
  Watchdog watchdog("panel pulse recording", 120s);
  ASSERT_NE(std::getenv("PULSE_TEST_SINK"), nullptr) << "run me through tests/support/with-pulse.sh";
  const Scratch scratch;
  Recorder recorder(scratch.path + "/monitor.raw");
  ASSERT_TRUE(recorder.Started());
  while (recorder.Bytes() < uintmax_t(kRecordRate) * 4 / 2) QTest::qWait(10);

  platform::testing::ScopedRecordingMessageBoxes boxes;
  Form1 = new TForm1();
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  Form1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

  // 1000 Hz in five page steps of 200, level 100 in a hundred of 1.
  Click(Form1->iKnob1, Form1->iKnob1->rect().center());
  Key(Qt::Key_PageUp, 5);
  Click(Form1->iKnob2, Form1->iKnob2->rect().center());
  Key(Qt::Key_PageUp, 100);
  ASSERT_EQ(Form1->FSignalFrequency, 1000);
  ASSERT_EQ(Form1->FSignalLevel, 100);

  Click(Form1->LbButton1);  // endless
  QTest::qWait(2600);       // two and a half loops
  Click(Form1->iKnob1, Form1->iKnob1->rect().center());
  Key(Qt::Key_PageUp);  // 1200 Hz, restarted at once
  ASSERT_EQ(Form1->FSignalFrequency, 1200);
  QTest::qWait(2000);
  // A burst of restarts as fast as keys come, ending 60 steps of 20 Hz up.
  QElapsedTimer burst;
  burst.start();
  for (int i = 0; i < 150; ++i) {
    Key(Qt::Key_Up);
    Key(Qt::Key_Down);
  }
  Key(Qt::Key_Up, 60);
  std::printf("360 knob steps took %lld ms\n", static_cast<long long>(burst.elapsed()));
  ASSERT_EQ(Form1->FSignalFrequency, 2400);
  QTest::qWait(1500);
  Click(Form1->LbButton2);
  QTest::qWait(2000);

  // A timed tone of 500 ms, which ends by itself.
  Click(Form1->SpeedButton5);
  Click(Form1->CheckBox1, QPoint(8, 10));
  Click(Form1->Edit3);
  Form1->Edit3->selectAll();
  QTest::keyClicks(Form1->Edit3, "500");
  Click(Form1->LbButton1);
  QTest::qWait(3500);  // past the sink's latency
  EXPECT_TRUE(boxes->boxes.empty());

  delete Form1;
  Form1 = nullptr;
  QTest::qWait(500);
  recorder.Finish();

  const std::vector<int16_t> left = recorder.Channel(0);
  const std::vector<int16_t> right = recorder.Channel(1);
  const std::vector<Segment> runs = Runs(Sounding(left), kRecordRate / 10);
  ASSERT_EQ(runs.size(), 2u) << "expected the endless tone and the timed one: " << Describe(Sounding(left));
  const Segment endless = runs[0];
  const Segment timed = runs[1];
  std::printf("heard: %s\n", Describe(Sounding(left)).c_str());

  // The endless tone, in the parts that the restarts' short pauses (as the
  // monitor hears them) leave: 1000 Hz unbroken for more than two loops, then
  // 1200 Hz, then the burst's snippets, and at last the newest tone alone.
  std::vector<Segment> parts;
  for (const Segment& part : Sounding(left))
    if (part.end <= endless.end) parts.push_back(part);
  ASSERT_GE(parts.size(), 3u) << Describe(parts);
  const Segment& first = parts.front();
  const Segment& second = parts[1];
  const Segment& last = parts.back();
  struct Tone {
    const char* name;
    const Segment& part;
    size_t lo, hi;  // crossing spacings of its frequency, in samples
    double atLeastMs;
  };
  const Tone tones[] = {{"1000 Hz", first, 47, 49, 2400},
                        {"1200 Hz", second, 39, 41, 1800},
                        {"2400 Hz", last, 19, 21, 1200}};
  for (const Tone& tone : tones) {
    EXPECT_GT(tone.part.Length() * 1000.0 / kRecordRate, tone.atLeastMs) << tone.name << ": " << Describe(parts);
    // Past the first 100 ms of each, which the monitor may splice.
    const Segment inner{tone.part.begin + kRecordRate / 10, tone.part.end - kRecordRate / 100};
    const std::vector<size_t> spacings = Spacings(left, inner);
    for (size_t i = 0; i < spacings.size(); ++i)
      ASSERT_TRUE(spacings[i] >= tone.lo && spacings[i] <= tone.hi)
          << tone.name << ": a period of " << spacings[i] << " samples at " << i;
    for (size_t ms = inner.begin; ms + kRecordRate / 1000 < inner.end; ms += kRecordRate / 1000)
      ASSERT_GT(Peak(left, ms, ms + kRecordRate / 1000), 32000) << tone.name << ": a weak millisecond at " << ms;
  }
  const double pauseMs = double(second.begin - first.end) * 1000 / kRecordRate;
  EXPECT_LT(pauseMs, 50.0) << "the knob's restart";
  // No more sounds than restarts, each cut off by the next.
  EXPECT_LE(parts.size() - 3, size_t(360)) << "snippets of the burst";
  std::printf("restart pause: %.1f ms; burst: %zu snippets over %.1f ms\n", pauseMs, parts.size() - 3,
              double(last.begin - second.end) * 1000 / kRecordRate);
  const Segment steady{endless.begin + kRecordRate / 10, endless.end - kRecordRate / 100};
  EXPECT_GT(Peak(right, steady.begin, steady.end), 32000);  // mono plays on both sides

  // Stopped: silence until the timed tone.
  EXPECT_LE(Peak(left, endless.end + kRecordRate / 100, timed.begin), kQuiet);
  EXPECT_GT(timed.begin - endless.end, size_t(kRecordRate));

  // The timed tone: 500 ms of 2400 Hz, then silence to the end. The sink's
  // monitor misses up to about 15 ms at the start of a new stream (aplay's
  // sounds lose the same), so the tone may be heard that much shorter.
  const double heardMs = double(timed.Length()) * 1000 / kRecordRate;
  std::printf("timed tone heard for %.1f ms\n", heardMs);
  EXPECT_GT(heardMs, 500.0 - 16) << Describe(runs);
  EXPECT_LT(heardMs, 500.0 + 1) << Describe(runs);
  const std::vector<size_t> timedSpacings = Spacings(left, {timed.begin + kRecordRate / 10, timed.end - 48});
  ASSERT_GT(timedSpacings.size(), 900u);
  for (size_t spacing : timedSpacings) ASSERT_TRUE(spacing >= 19 && spacing <= 21) << spacing;
  EXPECT_GT(Peak(left, timed.begin, timed.end), 32000);
  EXPECT_LE(Peak(left, timed.end + kRecordRate / 100, left.size()), kQuiet);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program does: the backend first, while this is the only thread.
  platform::InstallSound(platform::MakeAlsaSound("Pelorin2", "org.pelorin.Pelorin2"));
  int code = 0;
  {
    QApplication app(argc, argv);
    InitializeControls();
    InitPelorin2Pictures();
    ::testing::InitGoogleTest(&argc, argv);
    code = RUN_ALL_TESTS();
  }
  platform::InstallSound(nullptr);
  return code;
}
