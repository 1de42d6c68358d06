// Run by tests/support/with-pulse.sh: the real window on the offscreen
// platform with the real ALSA backend, played into a PulseAudio null sink
// whose monitor is recorded. The user's steps are keys and clicks; the checks
// are on what the sink heard, never on when (its latency is long and fixed).
#include <gtest/gtest.h>

#include <QApplication>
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

  // The endless tone: 1000 Hz at full scale, unbroken for more than two
  // loops; then, after the short pause of the restart, 1200 Hz alone.
  const std::vector<Segment> parts = Sounding(left);
  ASSERT_GT(parts[0].Length(), size_t(2 * kRecordRate)) << "a gap in the loop: " << Describe(parts);
  const Segment steady{endless.begin + kRecordRate / 10, endless.end - kRecordRate / 100};
  const std::vector<size_t> spacings = Spacings(left, steady);
  auto thousand = [](size_t spacing) { return spacing >= 47 && spacing <= 49; };
  auto twelveHundred = [](size_t spacing) { return spacing >= 39 && spacing <= 41; };
  size_t turn = 0;  // the first spacing that is no 1000 Hz period
  while (turn < spacings.size() && thousand(spacings[turn])) ++turn;
  size_t from = spacings.size();  // the 1200 Hz periods that run to the end
  while (from > turn && twelveHundred(spacings[from - 1])) --from;
  EXPECT_GT(turn, size_t(2 * 1000)) << "1000 Hz periods before the turn";
  EXPECT_GT(spacings.size() - from, size_t(1200 * 3 / 2)) << "1200 Hz periods after the turn";
  EXPECT_LE(from - turn, 3u) << "irregular periods at the turn";
  size_t pause = 0;  // the restart's silence, as the monitor heard it
  for (size_t i = turn; i < from; ++i) pause = std::max(pause, spacings[i]);
  EXPECT_LT(pause, size_t(kRecordRate / 20)) << "the restart paused for " << pause << " samples";
  std::printf("restart pause: %.1f ms\n", pause * 1000.0 / kRecordRate);
  // Regular 1200 Hz periods to the end show the old tone gone, not mixed in;
  // every millisecond of both parts is at full scale.
  for (const Segment& part : parts) {
    if (part.begin >= endless.end) break;
    const Segment inner{std::max(part.begin, steady.begin) + kRecordRate / 1000,
                        std::min(part.end, steady.end) - kRecordRate / 1000};
    for (size_t ms = inner.begin; ms + kRecordRate / 1000 < inner.end; ms += kRecordRate / 1000)
      ASSERT_GT(Peak(left, ms, ms + kRecordRate / 1000), 32000) << "a weak millisecond at " << ms;
  }
  EXPECT_GT(Peak(right, steady.begin, steady.end), 32000);  // mono plays on both sides

  // Stopped: silence until the timed tone.
  EXPECT_LE(Peak(left, endless.end + kRecordRate / 100, timed.begin), kQuiet);
  EXPECT_GT(timed.begin - endless.end, size_t(kRecordRate));

  // The timed tone: 500 ms of 1200 Hz, then silence to the end. The sink's
  // monitor misses up to about 15 ms at the start of a new stream (aplay's
  // sounds lose the same), so the tone may be heard that much shorter.
  const double heardMs = double(timed.Length()) * 1000 / kRecordRate;
  std::printf("timed tone heard for %.1f ms\n", heardMs);
  EXPECT_GT(heardMs, 500.0 - 16) << Describe(runs);
  EXPECT_LT(heardMs, 500.0 + 1) << Describe(runs);
  const std::vector<size_t> timedSpacings = Spacings(left, {timed.begin + 48, timed.end - 48});
  ASSERT_GT(timedSpacings.size(), 500u);
  for (size_t spacing : timedSpacings) ASSERT_TRUE(spacing >= 39 && spacing <= 41) << spacing;
  EXPECT_GT(Peak(left, timed.begin, timed.end), 32000);
  EXPECT_LE(Peak(left, timed.end + kRecordRate / 100, left.size()), kQuiet);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program does: the backend first, while this is the only thread.
  platform::InstallSound(platform::MakeAlsaSound("Pelorin2"));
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
