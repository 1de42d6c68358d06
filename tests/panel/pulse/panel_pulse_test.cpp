// Run by tests/support/with-pulse.sh: the real window on the offscreen
// platform with the real ALSA backend, played into a PulseAudio null sink at
// 44100 Hz whose monitor is recorded. The user's steps are wheel notches,
// keys and clicks; the checks are on what the sink heard. The server is this
// run's own: the tests freeze it, kill it and start it again by its id.
//
// The recorder asks for the server's default latency, as a Bluetooth sink or
// a second recording program would: a sink that has no stream for a moment
// then sleeps long, and a stream that must start afresh waits for it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AlsaSound.h"
#include "CapturedLog.h"
#include "Forms.h"
#include "Log.h"
#include "PanelFixture.h"
#include "Pelorin2.h"
#include "PulseRecording.h"
#include "SoundSystem.h"
#include "Watchdog.h"

namespace {

using namespace std::chrono_literals;
using namespace alsatest;

constexpr size_t kMs = kRecordRate / 1000;

void Key(QWidget* w, Qt::Key key, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(w, key);
}

// One notch of a mouse wheel over the widget, up or down.
void Notch(QWidget* w, int direction = 1) {
  const QPointF at = w->rect().center();
  QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
}

// The rough frequency of a stretch, from its rising zero crossings.
double FrequencyOf(const std::vector<int16_t>& s, Segment within) {
  const std::vector<size_t> c = RisingCrossings(s, within);
  if (c.size() < 2) return 0;
  return double(c.size() - 1) * kRecordRate / double(c.back() - c.front());
}

// The largest pause between the ticks of a 10 ms timer on the user-interface
// thread: how long the panel would have left a user waiting.
class Responsiveness {
 public:
  Responsiveness() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start(10);
  }
  qint64 WorstMs() const { return std::max(worst_, clock_.elapsed() - last_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, worst_ = 0;
};

class PanelOnAPulseSink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("PULSE_TEST_SINK"), nullptr) << "run me through tests/support/with-pulse.sh";
    Form1 = new TForm1();
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
    Server("thaw");
  }
  // Level 100 and the frequency knob at `hertz` (a multiple of 200).
  void Dial(int hertz) {
    Click(Form1->iKnob2, Form1->iKnob2->rect().center());
    Key(Form1->iKnob2, Qt::Key_PageUp, 100);
    Click(Form1->iKnob1, Form1->iKnob1->rect().center());
    Key(Form1->iKnob1, Qt::Key_PageDown, 100);
    Key(Form1->iKnob1, Qt::Key_PageUp, hertz / 200);
    ASSERT_EQ(Form1->FSignalFrequency, hertz);
    ASSERT_EQ(Form1->FSignalLevel, 100);
  }
  std::unique_ptr<Recorder> Record() {
    auto recorder = std::make_unique<Recorder>(scratch_.path + "/monitor" + std::to_string(++recordings_) + ".raw");
    EXPECT_TRUE(recorder->Started());
    for (int i = 0; i < 500 && recorder->Bytes() < uintmax_t(kRecordRate) * 4 / 2; ++i) QTest::qWait(10);
    return recorder;
  }
  std::string SinkInputs() { return Output("pactl list sink-inputs"); }
  // The stop button, then the recording past the sink's latency.
  void StopAndFinish(Recorder& recorder) {
    Click(Form1->LbButton2);
    QTest::qWait(2500);
    recorder.Finish();
  }

  Watchdog watchdog_{::testing::UnitTest::GetInstance()->current_test_info()->name(), 150s};
  Scratch scratch_;
  int recordings_ = 0;
  platform::testing::ScopedRecordingMessageBoxes boxes_;
};

// The endless tone, from the first sounding sample to the last.
Segment Whole(const std::vector<Segment>& sounding) {
  return sounding.empty() ? Segment{0, 0} : Segment{sounding.front().begin, sounding.back().end};
}

TEST_F(PanelOnAPulseSink, KnobStepsAndABurstRestartTheEndlessToneWithoutABreak) {
  Dial(1000);
  auto recorder = Record();
  Click(Form1->LbButton1);  // endless
  QTest::qWait(3000);       // a first stream on an idle server starts late

  // Single wheel notches of 200 Hz, well apart.
  const int single[] = {1200, 1400, 1200};
  for (int hertz : single) {
    Notch(Form1->iKnob1, hertz > Form1->FSignalFrequency ? 1 : -1);
    ASSERT_EQ(Form1->FSignalFrequency, hertz);
    ASSERT_EQ(Form1->iSevenSegmentAnalog1->Value(), hertz);
    QTest::qWait(1200);
  }
  // A burst: ten notches as fast as they come, then arrow keys; none is lost.
  for (int i = 0; i < 10; ++i) Notch(Form1->iKnob1);
  ASSERT_EQ(Form1->FSignalFrequency, 3200);
  for (int i = 0; i < 40; ++i) {
    Key(Form1->iKnob1, Qt::Key_Up);
    Key(Form1->iKnob1, Qt::Key_Down);
  }
  Key(Form1->iKnob1, Qt::Key_Down, 10);
  ASSERT_EQ(Form1->FSignalFrequency, 3000);
  ASSERT_EQ(Form1->iSevenSegmentAnalog1->Value(), 3000);
  QTest::qWait(2000);
  StopAndFinish(*recorder);
  EXPECT_TRUE(boxes_->boxes.empty());

  const std::vector<int16_t> left = recorder->Channel(0);
  const std::vector<Segment> sounding = Sounding(left);
  ASSERT_FALSE(sounding.empty());
  const Segment tone = Whole(sounding);
  std::printf("heard: %s\n", Describe(sounding).c_str());
  const size_t quiet = LongestQuiet(left, tone.begin, tone.end);
  std::printf("longest silence inside the endless tone: %.1f ms\n", double(quiet) / kMs);
  EXPECT_LE(quiet, 30 * kMs) << Describe(sounding);
  EXPECT_GT(tone.Length(), 5 * size_t(kRecordRate)) << Describe(sounding);
  // It ends on what the display shows, at full level.
  const Segment last{tone.end - 1000 * kMs, tone.end - 10 * kMs};
  EXPECT_NEAR(FrequencyOf(left, last), 3000.0, 3000.0 * 0.005);
  EXPECT_GT(Peak(left, last.begin, last.end), 32000);
  // After the stop: silence.
  EXPECT_LE(Peak(left, tone.end + 10 * kMs, left.size()), kQuiet);
}

TEST_F(PanelOnAPulseSink, StartsAfterAStopAndASecondTimedStartComeWhenClicked) {
  Dial(1000);
  auto recorder = Record();
  Click(Form1->LbButton1);  // endless
  QTest::qWait(3000);
  Click(Form1->LbButton2);
  QTest::qWait(400);
  Click(Form1->LbButton1);  // 0.4 s later
  QTest::qWait(1500);
  Click(Form1->LbButton2);
  // Two timed tones of 300 ms, started 1.3 s apart: 1 s between them. The
  // sounding time is on the extra panel.
  Click(Form1->SpeedButton5);
  Click(Form1->CheckBox1, QPoint(8, 10));
  ASSERT_FALSE(Form1->CheckBox1->isChecked());
  Click(Form1->Edit3);
  Form1->Edit3->selectAll();
  QTest::keyClicks(Form1->Edit3, "300");
  QTest::qWait(1000);
  Click(Form1->LbButton1);
  QTest::qWait(1300);
  Click(Form1->LbButton1);
  QTest::qWait(3000);
  recorder->Finish();
  EXPECT_TRUE(boxes_->boxes.empty());

  const std::vector<int16_t> left = recorder->Channel(0);
  // Stretches with less than 100 ms between them make one.
  std::vector<Segment> parts;
  for (const Segment& s : Sounding(left)) {
    if (!parts.empty() && s.begin - parts.back().end < 100 * kMs)
      parts.back().end = s.end;
    else
      parts.push_back(s);
  }
  std::printf("heard: %s\n", Describe(parts).c_str());
  ASSERT_EQ(parts.size(), 4u) << Describe(parts);
  const double afterStop = double(parts[1].begin - parts[0].end) / kMs;
  const double betweenTimed = double(parts[3].begin - parts[2].end) / kMs;
  std::printf("silence heard: %.1f ms after the stop (0.4 s between the clicks), %.1f ms between the "
              "timed tones (1 s)\n", afterStop, betweenTimed);
  // Each as long as the clicks made it, within a chunk of the stream.
  EXPECT_NEAR(afterStop, 400.0, 60.0);
  EXPECT_NEAR(betweenTimed, 1000.0, 60.0);
  for (int i : {2, 3}) EXPECT_NEAR(double(parts[size_t(i)].Length()) / kMs, 300.0, 20.0) << i;
}

TEST_F(PanelOnAPulseSink, IdleTheProgramHoldsNoRunningStream) {
  Dial(1000);
  Click(Form1->LbButton1);
  QTest::qWait(1500);
  const std::string playing = SinkInputs();
  EXPECT_NE(playing.find("application.name = \"Pelorin2\""), std::string::npos) << playing;
  EXPECT_NE(playing.find("application.icon_name = \"org.pelorin.Pelorin2\""), std::string::npos) << playing;
  EXPECT_NE(playing.find("Corked: no"), std::string::npos) << playing;
  Click(Form1->LbButton2);
  QTest::qWait(1000);
  const std::string idle = SinkInputs();
  std::printf("a second after the stop:\n%s\n", idle.c_str());
  EXPECT_EQ(idle.find("Corked: no"), std::string::npos) << idle;
  // Starts and stops reuse the stream or replace it: never more than one.
  for (int i = 0; i < 5; ++i) {
    Click(Form1->LbButton1);
    QTest::qWait(200);
    Click(Form1->LbButton2);
    QTest::qWait(500);
  }
  const std::string after = SinkInputs();
  size_t streams = 0;
  for (size_t at = after.find("Sink Input #"); at != std::string::npos; at = after.find("Sink Input #", at + 1))
    ++streams;
  EXPECT_LE(streams, 1u) << after;
}

TEST_F(PanelOnAPulseSink, FrozenServerLeavesThePanelAnsweringAndTheLastActionWins) {
  Dial(1000);
  auto recorder = Record();
  Click(Form1->LbButton1);
  QTest::qWait(2500);
  ASSERT_TRUE(Server("freeze"));
  Responsiveness answers;
  // Every click would hang here (and the watchdog end the test) if the
  // panel waited for the server.
  Click(Form1->LbButton2);
  for (int i = 0; i < 20; ++i) {
    Click(Form1->LbButton1);
    Click(Form1->LbButton2);
  }
  Click(Form1->LbButton1);
  Notch(Form1->iKnob1);  // the last action: 1200 Hz
  ASSERT_EQ(Form1->FSignalFrequency, 1200);
  QTest::qWait(300);
  std::printf("while the server was frozen, the panel's longest wait: %lld ms\n",
              static_cast<long long>(answers.WorstMs()));
  EXPECT_LT(answers.WorstMs(), 1000);
  ASSERT_TRUE(Server("thaw"));
  QTest::qWait(3000);
  StopAndFinish(*recorder);

  const std::vector<int16_t> left = recorder->Channel(0);
  const std::vector<Segment> sounding = Sounding(left);
  ASSERT_FALSE(sounding.empty());
  const Segment tone = Whole(sounding);
  const Segment last{tone.end - 1000 * kMs, tone.end - 10 * kMs};
  EXPECT_NEAR(FrequencyOf(left, last), 1200.0, 1200.0 * 0.005) << Describe(sounding);
  EXPECT_LE(Peak(left, tone.end + 10 * kMs, left.size()), kQuiet);
}

TEST_F(PanelOnAPulseSink, StartStopStormLeavesThePanelAnswering) {
  Dial(1000);
  auto recorder = Record();
  Responsiveness answers;
  QElapsedTimer storm;
  storm.start();
  for (int i = 0; i < 100; ++i) {
    Click(Form1->LbButton1);
    QTest::qWait(5);
    Click(Form1->LbButton2);
    QTest::qWait(5);
  }
  const qint64 stormMs = storm.elapsed();
  std::printf("100 start and stop clicks took %lld ms; the panel's longest wait: %lld ms\n",
              static_cast<long long>(stormMs), static_cast<long long>(answers.WorstMs()));
  EXPECT_LT(answers.WorstMs(), 1000);
  // The last click stopped it: after the storm, silence.
  QTest::qWait(3000);
  recorder->Finish();
  const std::vector<int16_t> left = recorder->Channel(0);
  const std::vector<Segment> sounding = Sounding(left);
  ASSERT_FALSE(sounding.empty()) << "the storm's tones were never heard";
  EXPECT_LE(Peak(left, sounding.back().end + 10 * kMs, left.size()), kQuiet);
  EXPECT_LT(double(left.size() - sounding.back().end) / kRecordRate, 3.5);
}

TEST_F(PanelOnAPulseSink, LostServerIsShownOnceAndTheNextStartPlaysWhenItIsBack) {
  CapturedLog log(true);
  Dial(1000);
  Click(Form1->LbButton1);
  QTest::qWait(2000);
  ASSERT_TRUE(Server("kill"));
  QTest::qWait(500);
  Responsiveness answers;
  for (int i = 0; i < 3; ++i) {
    Click(Form1->LbButton2);
    Click(Form1->LbButton1);
    QTest::qWait(300);
  }
  Click(Form1->LbButton2);
  EXPECT_LT(answers.WorstMs(), 1000);
  EXPECT_TRUE(boxes_->boxes.empty());
  const size_t shown = log.Count("sound device lost") + log.Count("no sound device");
  EXPECT_EQ(shown, 1u) << "the loss is said once";

  ASSERT_TRUE(Server("start"));
  auto recorder = Record();
  Click(Form1->LbButton1);
  QTest::qWait(3500);
  StopAndFinish(*recorder);
  const std::vector<int16_t> left = recorder->Channel(0);
  const std::vector<Segment> sounding = Sounding(left);
  ASSERT_FALSE(sounding.empty()) << "nothing played once the server was back";
  const Segment tone = Whole(sounding);
  EXPECT_GT(tone.Length(), size_t(kRecordRate)) << Describe(sounding);
  EXPECT_NEAR(FrequencyOf(left, {tone.begin + 100 * kMs, tone.end - 10 * kMs}), 1000.0, 5.0);
  EXPECT_EQ(log.Count("sound device lost") + log.Count("no sound device"), 1u);
}

// A server frozen while the tone sounds, or right after a stop, when the
// stream is about to be paused: clicks and closing do not wait for it. A
// helper thaws it after a few seconds, so that a panel that does wait shows
// as a long wait instead of a hang.
struct FrozenRow {
  const char* name;
  bool afterAStop;
  bool clicks;  // before closing
};
void PrintTo(const FrozenRow& row, std::ostream* os) { *os << row.name; }

class FrozenServer : public PanelOnAPulseSink, public ::testing::WithParamInterface<FrozenRow> {};

TEST_P(FrozenServer, ClicksAndClosingDoNotWaitForIt) {
  Dial(1000);
  Click(Form1->LbButton1);
  QTest::qWait(2000);
  if (GetParam().afterAStop) {
    Click(Form1->LbButton2);
    QTest::qWait(100);
  }
  ASSERT_TRUE(Server("freeze"));
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::thread thawer([&] {
    std::unique_lock<std::mutex> l(lock);
    if (!done.wait_for(l, 5s, [&] { return finished; })) Server("thaw");
  });
  QTest::qWait(600);  // past the idle pause
  if (GetParam().clicks) {
    Responsiveness answers;
    Click(Form1->LbButton1);
    Notch(Form1->iKnob1);
    Click(Form1->LbButton2);
    Click(Form1->LbButton1);
    QTest::qWait(100);
    std::printf("while the server was frozen, the panel's longest wait: %lld ms\n",
                static_cast<long long>(answers.WorstMs()));
    EXPECT_LT(answers.WorstMs(), 250);
  }
  QElapsedTimer closing;
  closing.start();
  // What the program does at its end: the window goes, then the backend.
  delete Form1;
  Form1 = nullptr;
  platform::InstallSound(nullptr);
  std::printf("closed in %lld ms while the server was frozen\n", static_cast<long long>(closing.elapsed()));
  EXPECT_LT(closing.elapsed(), 1000);
  {
    std::lock_guard<std::mutex> l(lock);
    finished = true;
  }
  done.notify_all();
  thawer.join();
  ASSERT_TRUE(Server("thaw"));
  platform::InstallSound(platform::MakeAlsaSound("Pelorin2", "org.pelorin.Pelorin2"));
}

INSTANTIATE_TEST_SUITE_P(Panel, FrozenServer,
                         ::testing::Values(FrozenRow{"WhileTheToneSounds", false, true},
                                           FrozenRow{"RightAfterAStop", true, true},
                                           FrozenRow{"ClosingRightAfterAStop", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sink's clock runs fast or slow against the system's, as a real card's
// crystal does, only more: what a card shows after hours shows here within a
// minute. SoX plays the same tone into a second sink of the same server at
// the same time: the control. When it is clean and the panel's tone is not,
// the fault is ours.
struct ClockRow {
  const char* name;
  const char* ratio;  // of the sink's clock to the system's
};
void PrintTo(const ClockRow& row, std::ostream* os) { *os << row.name; }

// Stretches of `least` samples or more within `within` that stay quiet.
std::vector<Segment> Silences(const std::vector<int16_t>& s, Segment within, size_t least) {
  std::vector<Segment> out;
  size_t run = 0;
  for (size_t n = within.begin; n < within.end && n < s.size(); ++n) {
    run = std::abs(int(s[n])) <= kQuiet ? run + 1 : 0;
    if (run == least) out.push_back({n + 1 - least, n + 1});
    if (run > least) out.back().end = n + 1;
  }
  return out;
}

// What a recording of an endless tone shows: its silences, told once.
std::vector<Segment> Gaps(const char* who, const std::vector<int16_t>& left) {
  const Segment tone = Whole(Sounding(left));
  const std::vector<Segment> gaps = Silences(left, tone, kMs / 2);
  size_t longest = 0;
  for (const Segment& g : gaps) longest = std::max(longest, g.Length());
  std::printf("%s: %.1f s of tone, %zu silences of 0.5 ms or more", who, double(tone.Length()) / kRecordRate,
              gaps.size());
  if (!gaps.empty())
    std::printf(", the first %.2f s into the tone, the longest %.1f ms",
                double(gaps.front().begin - tone.begin) / kRecordRate, double(longest) / kMs);
  std::printf("\n");
  return gaps;
}

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

class PanelOnADriftingSink : public PanelOnAPulseSink, public ::testing::WithParamInterface<ClockRow> {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("PULSE_TEST_SERVER"), nullptr) << "run me through tests/support/with-pulse.sh";
    Server("stop");
    ASSERT_TRUE(Server(std::string("start ") + GetParam().ratio));
    PanelOnAPulseSink::SetUp();
  }
  void TearDown() override {
    PanelOnAPulseSink::TearDown();
    Server("stop");
    Server("start");
  }
};

// The recorder asks for a short latency, so the sink wakes often and a new
// stream starts without a long first stall: pacing by the system clock then
// starved the stream within 2 s at 2 % fast. (At the default latency that
// first stall left it slack that hid the fault for over a minute.) A minute
// of tone also shows what builds up slowly.
constexpr int kDriftRunSeconds = 60;

TEST_P(PanelOnADriftingSink, EndlessToneHasNoGapForAMinute) {
  Dial(1000);
  std::string module = Output("pactl load-module module-null-sink sink_name=control rate=44100");
  ASSERT_FALSE(module.empty()) << "no second sink for the control";
  module.erase(module.find_last_not_of("\n") + 1);
  Recorder control(scratch_.path + "/control.raw", 2, "control.monitor");
  ASSERT_TRUE(control.Started());
  auto recorder = std::make_unique<Recorder>(scratch_.path + "/monitor.raw", 2, "ci.monitor", 20);
  ASSERT_TRUE(recorder->Started());
  for (int i = 0; i < 500 && recorder->Bytes() < uintmax_t(kRecordRate) * 4 / 2; ++i) QTest::qWait(10);
  QElapsedTimer sounding;
  sounding.start();
  Click(Form1->LbButton1);  // endless
  const pid_t sox = Spawn({"env", "PULSE_SINK=control", "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16",
                           "-t", "alsa", "default", "synth", std::to_string(kDriftRunSeconds + 5), "sine",
                           "1000"});
  ASSERT_GT(sox, 0);
  QTest::qWait(kDriftRunSeconds * 1000);
  Click(Form1->LbButton2);
  const double wall = double(sounding.elapsed()) / 1000;
  QTest::qWait(2500);
  recorder->Finish();
  kill(sox, SIGTERM);
  waitpid(sox, nullptr, 0);
  control.Finish();
  Output("pactl unload-module " + module);
  EXPECT_TRUE(boxes_->boxes.empty());

  const std::vector<int16_t> left = recorder->Channel(0);
  const std::vector<Segment> ours = Gaps("Pelorin2", left);
  const std::vector<Segment> theirs = Gaps("SoX (the control)", control.Channel(0));
  EXPECT_TRUE(theirs.empty()) << "the control broke too: the machine, not the player, is at fault";
  EXPECT_TRUE(ours.empty()) << "the first: "
                            << Describe({ours.begin(), ours.begin() + long(std::min<size_t>(ours.size(), 5))});
  // The sink played by its own clock: so much more (or less) tone than the
  // system clock saw pass.
  const Segment tone = Whole(Sounding(left));
  EXPECT_NEAR(double(tone.Length()) / kRecordRate, wall * std::atof(GetParam().ratio), 0.4);
  const Segment last{tone.end - 1000 * kMs, tone.end - 10 * kMs};
  EXPECT_NEAR(FrequencyOf(left, last), 1000.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Clock, PanelOnADriftingSink,
                         ::testing::Values(ClockRow{"TwoPercentFast", "1.02"},
                                           ClockRow{"TwoPercentSlow", "0.98"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run alone through `with-pulse.sh --no-server`: the program starts on a
// machine whose sound server comes up later, as at some logins.
TEST(PanelBeforeTheServer, AStartPlaysOnceTheServerIsUp) {
  Watchdog watchdog("before the server", 120s);
  if (!std::getenv("PULSE_TEST_SERVER")) GTEST_SKIP() << "run me through tests/support/with-pulse.sh --no-server";
  ASSERT_EQ(Output("pactl info >/dev/null 2>&1 && echo running"), "") << "a server already runs";
  platform::testing::ScopedRecordingMessageBoxes boxes;
  CapturedLog log(true);
  Form1 = new TForm1();
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  Click(Form1->iKnob2, Form1->iKnob2->rect().center());
  Key(Form1->iKnob2, Qt::Key_PageUp, 100);
  Click(Form1->LbButton1);  // no server yet: silence, and the panel goes on
  QTest::qWait(500);
  Click(Form1->LbButton2);
  EXPECT_TRUE(boxes->boxes.empty());
  EXPECT_EQ(log.Count("no sound device"), 1u);

  ASSERT_TRUE(Server("start"));
  const Scratch scratch;
  Recorder recorder(scratch.path + "/monitor.raw");
  ASSERT_TRUE(recorder.Started());
  for (int i = 0; i < 500 && recorder.Bytes() < uintmax_t(kRecordRate) * 4 / 2; ++i) QTest::qWait(10);
  Click(Form1->LbButton1);
  QTest::qWait(3500);
  Click(Form1->LbButton2);
  QTest::qWait(2500);
  recorder.Finish();
  delete Form1;
  Form1 = nullptr;
  const std::vector<Segment> sounding = Sounding(recorder.Channel(0));
  ASSERT_FALSE(sounding.empty()) << "the start after the server came up was not heard";
  EXPECT_GT(Whole(sounding).Length(), size_t(kRecordRate)) << Describe(sounding);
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
