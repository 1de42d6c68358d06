// Starting and stopping the tone, the knobs, the replay rule and the running
// bar, driven by mouse and key events on the shown window, against the sound
// double. The tone is read from the images handed to the sound player.
#include <QSignalSpy>
#include <QTimer>
#include <sstream>

#include "ControllerFixture.h"
#include "MessageBox.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"

namespace {

// Faces expected on the two buttons: Start shows kStartFace while it can be pressed and gray in
// the endless state. Stop turns maroon in the endless state only and stays white in the timed one,
// although it is enabled there.
const QColor kStartFace(0xDD, 0xFF, 0xDF);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Steps of a scenario, separated by blanks:
//   start stop check widen  the buttons (check: CheckBox1, widen: SpeedButton5)
//   freq+ freq- level+      one page step of a knob, by the keyboard
//   edit3=N                 retype Edit3's text
void RunSteps(const std::string& steps) {
  // The stream splits on blanks, so an empty string runs no step and leaves the panel as SetUp
  // left it. Rows use this for the start-up state.
  std::istringstream in(steps);
  std::string step;
  while (in >> step) {
    if (step == "start") {
      Click(Form1->LbButton1);
    } else if (step == "stop") {
      Click(Form1->LbButton2);
    } else if (step == "check") {
      Click(Form1->CheckBox1, QPoint(8, 10));
    } else if (step == "widen") {
      Click(Form1->SpeedButton5);
    } else if (step == "freq+" || step == "freq-") {
      // The press at the centre only moves the focus to the knob. The key after it goes to the
      // window, which hands it to the focused control, so the click has to come first.
      Click(Form1->iKnob1, Form1->iKnob1->rect().center());
      QTest::keyClick(Form1->windowHandle(), step == "freq+" ? Qt::Key_PageUp : Qt::Key_PageDown);
    } else if (step == "level+") {
      Click(Form1->iKnob2, Form1->iKnob2->rect().center());
      QTest::keyClick(Form1->windowHandle(), Qt::Key_PageUp);
    } else if (step.rfind("edit3=", 0) == 0) {
      Click(Form1->Edit3);
      Form1->Edit3->selectAll();
      QTest::keyClick(Form1->windowHandle(), Qt::Key_Backspace);
      // The first six characters are "edit3=", so "edit3=250" types 2, 5 and 0 one key at a time
      // into the box just emptied.
      for (char c : step.substr(6)) QTest::keyClick(Form1->windowHandle(), c);
    } else {
      // A misspelt step fails the test but does not end the run, so the steps after it are still
      // carried out.
      ADD_FAILURE() << "unknown step " << step;
    }
  }
}

// What TransitionTest compares after a scenario. The height is expected of both Form1 and Panel1,
// and loop is ToneGen1's stored setting, not whether something sounds now.
struct PanelState {
  bool startEnabled;
  QColor startFace;
  bool stopEnabled;
  QColor stopFace;
  bool loop;
  int height;
  bool timer;
};
// The two idle states differ only in loop: Stop leaves the setting as the last start made it, so a
// stop after a timed tone finds it false.
const PanelState kIdle{true, kStartFace, false, kWhite, true, 650, false};
const PanelState kIdleAfterTimed{true, kStartFace, false, kWhite, false, 650, false};
// Start is disabled here, so a second endless start needs a stop first. In kTimed both buttons
// stay enabled, and Start may be pressed again while a timed tone is the current one.
const PanelState kEndless{false, kGray, true, kMaroon, true, 700, true};
const PanelState kTimed{true, kStartFace, true, kWhite, false, 650, false};

// What the sound player was told last.
enum class Heard { Nothing, Stopped, Looped, Once };

// One scenario with its expected end. The counts cover the whole scenario, since nothing clears
// the recording between steps, and durationMs goes unchecked when no image was started.
struct TransitionRow {
  const char* name;
  std::string steps;
  PanelState state;
  Heard heard;
  int durationMs;  // of the last image started
  int starts;      // images started in all
  int barWidth, bevelWidth;
};
void PrintTo(const TransitionRow& r, std::ostream* os) { *os << r.name; }

// Take TimedStartEndless: the first start plays 250 ms once, the second check returns to the
// endless choice, and the second start loops a 1000 ms image. That gives two starts, with 1000 as
// the last duration. A check alone, as in the two ChangesNoState rows, starts nothing.
const TransitionRow kTransitions[] = {
    {"IdleAtStartUp", "", kIdle, Heard::Nothing, 0, 0, 211, 218},
    {"IdleStartEndlessNarrow", "start", kEndless, Heard::Looped, 1000, 1, 212, 214},
    {"IdleStartEndlessWidened", "widen start", kEndless, Heard::Looped, 1000, 1, 500, 500},
    {"IdleStartTimed", "widen check edit3=250 start", kTimed, Heard::Once, 250, 1, 500, 500},
    {"TimedStartEndless", "widen check edit3=250 start check start", kEndless, Heard::Looped, 1000, 2, 500, 500},
    {"TimedStartTimedAgainWithTheNewTime", "widen check edit3=250 start edit3=400 start", kTimed, Heard::Once, 400, 2,
     500, 500},
    {"EndlessStop", "start stop", kIdle, Heard::Stopped, 1000, 1, 212, 214},
    {"TimedStopKeepsTheHeight", "widen check edit3=250 start stop", kIdleAfterTimed, Heard::Stopped, 250, 1, 500, 500},
    {"EndlessThenTimedAfterTheStop", "widen start stop check edit3=300 start", kTimed, Heard::Once, 300, 2, 500, 500},
    {"KnobInTheEndlessStateRestarts", "start freq+", kEndless, Heard::Looped, 1000, 2, 212, 214},
    {"CheckBoxInTheEndlessStateChangesNoState", "widen start check", kEndless, Heard::Looped, 1000, 1, 500, 500},
    {"CheckBoxInTheTimedStateChangesNoState", "widen check edit3=250 start check", kTimed, Heard::Once, 250, 1, 500,
     500},
    {"SecondEndlessStartAfterAStop", "start stop start", kEndless, Heard::Looped, 1000, 2, 212, 214},
};

// SetUp clears the recording after the window is shown, so the calls made while the panel loads do
// not count towards a row.
class TransitionTest : public ControllerFixture, public ::testing::WithParamInterface<TransitionRow> {};

TEST_P(TransitionTest, ReachesItsStateAndSound) {
  const TransitionRow& row = GetParam();
  RunSteps(row.steps);
  const PanelState& s = row.state;
  EXPECT_EQ(Form1->LbButton1->isEnabled(), s.startEnabled);
  EXPECT_EQ(Form1->LbButton1->Color(), s.startFace);
  EXPECT_EQ(Form1->LbButton2->isEnabled(), s.stopEnabled);
  EXPECT_EQ(Form1->LbButton2->Color(), s.stopFace);
  EXPECT_EQ(Form1->ToneGen1->Loop(), s.loop);
  EXPECT_EQ(Form1->height(), s.height);
  EXPECT_EQ(Form1->Panel1->height(), s.height);
  EXPECT_EQ(Form1->Timer1->Enabled(), s.timer);
  EXPECT_EQ(Form1->Timer1->Interval(), 10);
  EXPECT_EQ(Form1->iLedBar3->width(), row.barWidth);
  EXPECT_EQ(Form1->Bevel3->width(), row.bevelWidth);

  const auto plays = Plays();
  const auto starts = Starts();
  EXPECT_EQ(int(starts.size()), row.starts);
  switch (row.heard) {
    // Nothing is stricter than silence: not even a stop may have been sent.
    case Heard::Nothing: EXPECT_TRUE(plays.empty()); break;
    case Heard::Stopped:
      ASSERT_FALSE(plays.empty());
      EXPECT_EQ(plays.back().sound, nullptr);
      EXPECT_FALSE(sound->playing);
      break;
    case Heard::Looped:
    case Heard::Once:
      ASSERT_FALSE(plays.empty());
      ASSERT_NE(plays.back().sound, nullptr);
      // The flags are compared whole, so a timed tone that still carried SND_LOOP would fail here.
      EXPECT_EQ(plays.back().flags, row.heard == Heard::Looped ? DWORD(SND_MEMORY | SND_ASYNC | SND_LOOP)
                                                               : DWORD(SND_MEMORY | SND_ASYNC));
      EXPECT_TRUE(sound->playing);
      break;
  }
  // This also runs for rows that end in a stop, where it checks the image that sounded before it.
  // EndlessStop therefore still expects 1000 ms.
  if (!starts.empty()) {
    const auto heard = Analyse(starts.back().image);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->durationMs, row.durationMs);
    // The panel's tones: 96000 Hz, 16-bit mono, as the extra panel stores them.
    EXPECT_EQ(heard->rate, 96000);
    EXPECT_EQ(heard->bits, 16);
    EXPECT_EQ(heard->channels, 1);
  }
  // Every image started was preceded by a stop.
  for (size_t i = 0; i < plays.size(); ++i)
    if (plays[i].sound) {
      // Must be an ASSERT: with i at 0 the unsigned i - 1 below would wrap and read outside the
      // vector.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(plays[i - 1].sound, nullptr) << "start " << i << " without a stop before it";
    }
}

// The row's name becomes the last part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PanelStates, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// The level is applied through the device volume and not in the samples, so the image at level 0
// still holds a wave whose periods can be counted.
TEST_F(ControllerFixture, StartBeforeAnyKnobPlays20HzAtLevel0) {
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 20);
  EXPECT_EQ(Form1->ToneGen1->LeftVolume(), 0);
  EXPECT_EQ(Form1->ToneGen1->RightVolume(), 0);
  const auto heard = LastStarted();
  ASSERT_TRUE(heard);
  // A one-second image at 20 Hz holds 20 periods. Analyse cannot count a rise at the first sample,
  // as it has no sample before it, hence the tolerance of one.
  EXPECT_NEAR(heard->risingCrossings, 20, 1);
  EXPECT_EQ(sound->VolumeWrites().back(), 0u);
  // The displays keep their stored values; the bar its minimum.
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 0.0);
  EXPECT_EQ(Form1->iLedBar1->Position(), 10.0);
}

TEST_F(ControllerFixture, StartPlaysTheKeptFrequencyAndLevelWithTheChoiceButtons) {
  Widen();
  FocusKnob(Form1->iKnob1);
  Key(Qt::Key_PageUp, 5);  // 5 x 200 Hz
  FocusKnob(Form1->iKnob2);
  Key(Qt::Key_PageUp, 50);  // 50 x 1 %
  Click(Form1->RadioButton3, QPoint(8, 10));  // square
  Click(Form1->RadioButton6, QPoint(8, 10));  // 8 bit
  Click(Form1->RadioButton9, QPoint(8, 10));  // stereo
  // The knob steps above already sent stops and volume writes. Clearing them leaves only what the
  // start itself does.
  sound->Clear();
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Waveform(), tgSquare);
  const auto heard = LastStarted();
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->bits, 8);
  EXPECT_EQ(heard->channels, 2);
  EXPECT_NEAR(heard->risingCrossings, 1000, 1);
  // Right before left: the last write carries both at 50 %.
  const auto volumes = sound->VolumeWrites();
  ASSERT_FALSE(volumes.empty());
  // 50 % of 65535 is 32767 with the fraction dropped. The low word is the left channel and the
  // high word the right; the shift binds tighter than the |.
  EXPECT_EQ(volumes.back(), 32767u | 32767u << 16);
}

// The four rows of the replay rule, each reached by real input, then one
// frequency-knob step.
struct ReplayRow {
  // A scenario that leads to one state of the panel, and what a single knob step must then do.
  // With restarts false, the flags and the duration are not looked at.
  const char* name;
  std::string before;
  bool restarts;
  DWORD flags;  // of the restart
  int durationMs;
};
void PrintTo(const ReplayRow& r, std::ostream* os) { *os << r.name; }

// In these rows a step restarts the tone when choice and state agree: endless chosen while the
// endless tone runs, or timed chosen while it does not. The restart uses the loop setting and
// duration the tone already holds, so "widen check" loops for 1000 ms although timed is chosen,
// and only a timed start before it gives 250 ms played once.
const ReplayRow kReplays[] = {
    {"IdleWithEndlessChosenOnlyStops", "", false, 0, 0},
    {"EndlessStateWithEndlessChosenRestarts", "start", true, SND_MEMORY | SND_ASYNC | SND_LOOP, 1000},
    {"TimedChosenBeforeAnyStartLoopsTheStoredTone", "widen check", true, SND_MEMORY | SND_ASYNC | SND_LOOP, 1000},
    {"TimedChosenAfterATimedStartPlaysItOnce", "widen check edit3=250 start", true, SND_MEMORY | SND_ASYNC, 250},
    {"TimedChosenAfterAnEndlessStopLoops", "widen start stop check", true, SND_MEMORY | SND_ASYNC | SND_LOOP, 1000},
    {"EndlessStateWithTimedChosenFallsSilent", "widen start check", false, 0, 0},
};

class ReplayTest : public ControllerFixture, public ::testing::WithParamInterface<ReplayRow> {
 protected:
  // One knob step: a stop first, and one start or none.
  std::optional<platform::testing::RecordingSound::Call> StepAndRestart(const char* knob) {
    const ReplayRow& row = GetParam();
    // Drops the calls of the preparing steps, so that the stop and the start counted below belong
    // to this one knob step.
    sound->Clear();
    RunSteps(knob);
    const auto plays = Plays();
    const auto starts = Starts();
    EXPECT_FALSE(plays.empty());
    // ASSERT macros return without a value and cannot be used in a method that returns one. This
    // plain return keeps front() below off an empty vector.
    if (plays.empty()) return std::nullopt;
    EXPECT_EQ(plays.front().sound, nullptr);
    EXPECT_EQ(starts.size(), row.restarts ? 1u : 0u);
    EXPECT_EQ(sound->playing, row.restarts);
    if (starts.empty()) return std::nullopt;
    // The restart must be the last call, with no later stop that would silence it again.
    EXPECT_EQ(plays.back().sound, starts[0].sound);
    EXPECT_EQ(starts[0].flags, row.flags);
    return starts[0];
  }
};

TEST_P(ReplayTest, FrequencyKnobStopsAndRestartsByTheRule) {
  const ReplayRow& row = GetParam();
  RunSteps(row.before);
  // The rows begin in different panel states, so the values are kept from before the step and
  // compared with themselves, not with constants.
  const bool startEnabled = Form1->LbButton1->isEnabled();
  const bool stopEnabled = Form1->LbButton2->isEnabled();
  const int height = Form1->height();
  const auto start = StepAndRestart("freq+");
  ASSERT_EQ(start.has_value(), row.restarts);
  if (start) {
    const auto heard = Analyse(start->image);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->durationMs, row.durationMs);
    // The knob stands at 0 in each row, so one page step gives 200 Hz, not 20 + 200. A 1000 ms
    // image then holds 200 rises and a 250 ms image 50.
    EXPECT_NEAR(heard->risingCrossings, 200.0 * row.durationMs / 1000, 1);  // the new frequency
  }
  // The knob changes no state.
  EXPECT_EQ(Form1->LbButton1->isEnabled(), startEnabled);
  EXPECT_EQ(Form1->LbButton2->isEnabled(), stopEnabled);
  EXPECT_EQ(Form1->height(), height);
}

TEST_P(ReplayTest, LevelKnobFollowsTheSameRule) {
  RunSteps(GetParam().before);
  // StepAndRestart itself checks the leading stop and the flags; only the presence of a restart is
  // left to compare here.
  EXPECT_EQ(StepAndRestart("level+").has_value(), GetParam().restarts);
}

INSTANTIATE_TEST_SUITE_P(ReplayRule, ReplayTest, ::testing::ValuesIn(kReplays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerFixture, FrequencyKnobShowsItsValueEverywhere) {
  FocusKnob(Form1->iKnob1);
  Key(Qt::Key_Up, 3);  // 3 x 20 Hz
  EXPECT_EQ(Form1->FSignalFrequency, 60);
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 60);
  EXPECT_EQ(Form1->iLedBar1->Position(), 60.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 60.0);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("60"));
  // The knob writes its value into Edit1 even while the box is hidden.
  EXPECT_TRUE(Form1->Edit1->isHidden());
}

TEST_F(ControllerFixture, LevelKnobSetsTheDeviceVolumeAtOnceWhileNothingSounds) {
  FocusKnob(Form1->iKnob2);
  Key(Qt::Key_PageUp, 3);
  EXPECT_EQ(Form1->FSignalLevel, 3);
  EXPECT_EQ(Form1->iLedBar2->Position(), 3.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog2->Value(), 3.0);
  EXPECT_EQ(Form1->Edit2->text(), QStringLiteral("3"));
  // Each step: right, then left, each at once (3 % is 1966).
  const auto volumes = sound->VolumeWrites();
  // Three steps with two writes each. Entries 4 and 5 belong to the third step.
  ASSERT_EQ(volumes.size(), 6u);
  // Between the two writes the right channel is already at 3 % while the left still has 2 %: 65535
  // x 2 / 100 is 1310 with the fraction dropped.
  EXPECT_EQ(volumes[4], 1310u | 1966u << 16);
  EXPECT_EQ(volumes[5], 1966u | 1966u << 16);
}

TEST_F(ControllerFixture, LevelKnobRestartKeepsTheChoicesOfTheLastStart) {
  Widen();
  Click(Form1->LbButton1);
  Click(Form1->RadioButton6, QPoint(8, 10));  // 8 bit, not yet taken
  // The endless tone runs with endless still chosen, so both knob steps restart it. Without a
  // restart LastStarted would return the earlier image and prove nothing about the choice.
  RunSteps("level+");
  auto heard = LastStarted();
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->bits, 16);
  RunSteps("freq+");  // the frequency knob takes the choices
  heard = LastStarted();
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->bits, 8);
}

// Positions reached by one arrow step of the level knob (0.1) from a
// position written by code, rounded to the nearest, ties to even.
struct RoundingRow {
  // Written with SetPosition, which changes no level, so the value checked comes from the key step
  // alone.
  double from;
  double reached;
  int32_t level;
};
void PrintTo(const RoundingRow& r, std::ostream* os) { *os << r.reached; }

// The ties tell the rounding modes apart: 0.5 gives 0 and 2.5 gives 2, where rounding halves up
// would give 1 and 3. 1.5 and 3.5 go up to 2 and 4, which rules out truncation. 0.6 and 2.4 are
// the plain cases on either side.
const RoundingRow kRoundings[] = {
    {0.4, 0.5, 0}, {1.4, 1.5, 2}, {2.4, 2.5, 2}, {3.4, 3.5, 4}, {0.5, 0.6, 1}, {2.5, 2.4, 2},
};

class RoundingTest : public ControllerFixture, public ::testing::WithParamInterface<RoundingRow> {};

TEST_P(RoundingTest, KnobPositionRoundsTiesToEven) {
  const RoundingRow& row = GetParam();
  Form1->iKnob2->SetPosition(row.from);
  FocusKnob(Form1->iKnob2);
  Key(row.reached > row.from ? Qt::Key_Up : Qt::Key_Down);
  // Compared exactly on purpose: if the step from 2.4 ended a hair beside 2.5, there would be no
  // tie and the row would test nothing.
  ASSERT_EQ(Form1->iKnob2->Position(), row.reached);
  EXPECT_EQ(Form1->FSignalLevel, row.level);
  EXPECT_EQ(Form1->Edit2->text(), QString::number(row.level));
  EXPECT_EQ(Form1->ToneGen1->LeftVolume(), row.level);
}

INSTANTIATE_TEST_SUITE_P(Knobs, RoundingTest, ::testing::ValuesIn(kRoundings));

TEST_F(ControllerFixture, PositionWrittenByCodeTouchesNothing) {
  Form1->iKnob1->SetPosition(5000);
  Form1->iKnob2->SetPosition(50);
  EXPECT_EQ(Form1->FSignalFrequency, 0);
  EXPECT_EQ(Form1->FSignalLevel, 0);
  // Not even a stop is sent, whereas a user's step of the knob sends one in the idle state too.
  EXPECT_TRUE(Plays().empty());
}

TEST_F(ControllerFixture, RunningBarShows99ThenZero) {
  Click(Form1->LbButton1);
  ASSERT_TRUE(Form1->Timer1->Enabled());
  // The ticks as the timer raises them; the real one is held off meanwhile.
  Form1->Timer1->SetEnabled(false);
  EXPECT_EQ(Form1->iLedBar3->Position(), 0.0);
  // The bar counts 1 to 99, the hundredth tick puts it back to 0 and the next shows 1, so a cycle
  // is 100 ticks. Emitting the signal runs the handler although the timer is disabled.
  for (int tick = 1; tick <= 99; ++tick) {
    emit Form1->Timer1->Timer();
    ASSERT_EQ(Form1->iLedBar3->Position(), double(tick));
  }
  emit Form1->Timer1->Timer();
  EXPECT_EQ(Form1->iLedBar3->Position(), 0.0);
  emit Form1->Timer1->Timer();
  EXPECT_EQ(Form1->iLedBar3->Position(), 1.0);
}

TEST_F(ControllerFixture, RunningBarMovesOnItsOwnAndStopsAtZero) {
  Click(Form1->LbButton1);
  EXPECT_TRUE(QTest::qWaitFor([] { return Form1->iLedBar3->Position() >= 5; }, 5000));
  Click(Form1->LbButton2);
  EXPECT_EQ(Form1->iLedBar3->Position(), 0.0);
  // Five timer intervals of 10 ms: a timer left running after the stop would have moved the bar by
  // now.
  QTest::qWait(50);
  EXPECT_EQ(Form1->iLedBar3->Position(), 0.0);
}

TEST_F(ControllerFixture, EnterOrSpaceOnTheFocusedStartButtonStarts) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // The focus is set anew for each press, because a button that becomes disabled cannot keep it.
    // The stop at the end of a round brings the panel back to idle for the next key.
    Form1->LbButton1->setFocus(Qt::TabFocusReason);
    Key(key);
    EXPECT_FALSE(Form1->LbButton1->isEnabled());
    Form1->LbButton2->setFocus(Qt::TabFocusReason);
    Key(key);
    EXPECT_TRUE(Form1->LbButton1->isEnabled());
  }
  EXPECT_EQ(Starts().size(), 2u);
}

// Texts in Edit3 that no exit check saw (written by code, the box never
// focused): the start road refuses them as the check would.
class UnconvertibleDurationTest : public ControllerFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnconvertibleDurationTest, StartWarnsPutsZeroAndStartsNothing) {
  Widen();
  ClickCheckBox1();
  Form1->Edit3->setText(QString::fromUtf8(GetParam()));
  // A refused start must leave the panel's layout alone, so the bar's width is kept for
  // comparison.
  const int bar = Form1->iLedBar3->width();
  sound->Clear();
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->Edit3->text(), QStringLiteral("0"));
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Введите время звучания сигнала в миллисекундах.");
  EXPECT_EQ(boxes->boxes[0].caption, "Внимание!");
  EXPECT_EQ(boxes->boxes[0].style, UINT(MB_OK));
  EXPECT_EQ(boxes->boxes[0].owner, static_cast<QWidget*>(Form1));
  EXPECT_TRUE(Starts().empty());
  // The duration and loop setting are still those loaded with the window: the text is checked
  // before anything is stored in the tone.
  EXPECT_EQ(Form1->ToneGen1->Duration(), 1000);
  EXPECT_TRUE(Form1->ToneGen1->Loop());
  EXPECT_TRUE(Form1->LbButton1->isEnabled());
  EXPECT_FALSE(Form1->LbButton2->isEnabled());
  EXPECT_EQ(Form1->LbButton1->Color(), kStartFace);
  EXPECT_EQ(Form1->height(), 650);
  EXPECT_EQ(Form1->iLedBar3->width(), bar);
  // The next start plays the "0": the shortest tone.
  Click(Form1->LbButton1);
  const auto heard = LastStarted();
  ASSERT_TRUE(heard);
  // "0" does convert, so this start goes through, and the duration is raised to the minimum of 10
  // ms.
  EXPECT_EQ(heard->durationMs, 10);
}

// 2147483648 is one more than a signed 32-bit integer can hold. "-5", " 12" and "1e3" are texts a
// lenient parser would read as numbers, yet they are refused too.
INSTANTIATE_TEST_SUITE_P(Start, UnconvertibleDurationTest,
                         ::testing::Values("", "99999999999", "2147483648", "-5", " 12", "1e3"));

TEST_F(ControllerFixture, TimedStartTakesTheLow16BitsOfEdit3) {
  Widen();
  ClickCheckBox1();
  Form1->Edit3->setText(QStringLiteral("65636"));  // 65536 + 100
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Duration(), 100);
  Form1->Edit3->setText(QStringLiteral("40000"));  // -25536 as 16 bits, raised to 10
  // No stop is needed before this second click, as Start stays enabled after a timed start.
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Duration(), 10);
}

// Hundreds of drag steps in the endless state: one restart each, every one
// stopping the previous sound first, at most one image alive, and the image
// that plays at the end is the newest one.
namespace live_images {
// Images allocated and not yet released, with the highest such number beside it. The test resets
// both before it installs the hooks.
int count = 0;
int most = 0;
void* Allocate(size_t size) {
  most = std::max(most, ++count);
  return std::malloc(size);
}
void Release(void* block) {
  // Counts calls and does not look at the pointer, so the balance holds only if Release is called
  // once for each allocated block.
  --count;
  std::free(block);
}
}  // namespace live_images

TEST_F(ControllerFixture, DragRestartsTheEndlessToneWithoutPilingUpSounds) {
  live_images::count = 0;
  live_images::most = 0;
  // Installed before the first start so that its image is counted as well. The previous functions
  // are put back after the drag.
  const TImageMemory previous = SetImageMemory({live_images::Allocate, live_images::Release});
  Click(Form1->LbButton1);
  sound->Clear();
  TiKnob* knob = Form1->iKnob1;
  const QPointF centre = knob->Centre();
  // Within the knob, as far out as it allows, so that each step moves the
  // pointer by a pixel or more.
  const double radius = std::min(centre.x(), centre.y()) - 2;
  // Turns an angle, counted anticlockwise from the right, into a widget point. The sine is
  // subtracted because y grows downwards in a widget.
  auto at = [&](double degrees) {
    const double a = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(centre.x() + radius * std::cos(a))),
                  int(std::lround(centre.y() - radius * std::sin(a))));
  };
  Press(knob, Qt::LeftButton, at(200));
  int moves = 0;
  // From 199 down to -30 degrees in steps of 0.75 makes 306 moves, clockwise over the top of the
  // knob. The bound of 250 starts below leaves room for moves that bring no restart.
  for (double degrees = 199; degrees >= -30; degrees -= 0.75, ++moves) Move(knob, at(degrees));
  Release(knob, Qt::LeftButton, at(-30));
  SetImageMemory(previous);

  const auto plays = Plays();
  const auto starts = Starts();
  EXPECT_GT(starts.size(), 250u) << moves << " moves";
  for (size_t i = 0; i < plays.size(); ++i)
    if (plays[i].sound) {
      ASSERT_GT(i, 0u);
      ASSERT_EQ(plays[i - 1].sound, nullptr) << "start " << i << " without a stop before it";
    }
  // A peak of one means the old image is released before the next is allocated. The one still
  // alive at the end is the image being played.
  EXPECT_EQ(live_images::most, 1);
  EXPECT_EQ(live_images::count, 1);
  EXPECT_TRUE(sound->playing);
  EXPECT_EQ(sound->playingSound, Form1->ToneGen1->GetDataBuffer());
  const auto last = Analyse(starts.back().image);
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->risingCrossings, Form1->FSignalFrequency, 1);
  // Shows that the drag really travelled through the range and did not restart the tone near its
  // lower end.
  EXPECT_GT(Form1->FSignalFrequency, 10000);
}

// Loading ToneGen1 while the window is created, and destroying it with the
// window.
TEST(ToneGen1, LoadingSetsTheDeviceToFullThenLeftSilentThenSilentAndClosingRestoresIt) {
  // Both doubles must exist before the window does, because creating it already reads and writes
  // the device volume.
  platform::testing::ScopedRecordingSound sound;
  platform::testing::ScopedRecordingMessageBoxes boxes;
  // The two halves differ, so swapped channels or a volume rebuilt from one half would show when
  // it is restored.
  sound->deviceVolume = 0x12345678;
  Form1 = new TForm1();
  using Kind = platform::testing::RecordingSound::Kind;
  std::vector<Kind> kinds;
  for (const auto& c : sound->calls) kinds.push_back(c.kind);
  // The volume is read before the first write; otherwise the value restored on closing would be
  // one the program had set itself.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::GetDevCaps, Kind::GetVolume, Kind::SetVolume, Kind::SetVolume,
                                      Kind::SetVolume}));
  // The low word is the left channel: both full, then left at 0 with right still full, then both
  // at 0.
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFF0000, 0}));
  ASSERT_NE(Form1->ToneGen1, nullptr);
  EXPECT_EQ(Form1->ToneGen1->Name(), "ToneGen1");
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 20);
  EXPECT_EQ(Form1->ToneGen1->Duration(), 1000);
  EXPECT_TRUE(Form1->ToneGen1->Loop());
  EXPECT_EQ(Form1->ToneGen1->AMFrequency(), 0.5f);
  EXPECT_EQ(Form1->ToneGen1->DesignLeft(), 64);
  EXPECT_EQ(TToneGen::GetInstanceCount(), 1);
  EXPECT_TRUE(boxes->boxes.empty());
  sound->Clear();
  delete Form1;
  Form1 = nullptr;
  const auto& calls = sound->calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Kind::Play);
  // Closing first stops the sound and only then restores the volume, so no rest of the tone is
  // heard at the restored level.
  EXPECT_EQ(calls[0].sound, nullptr);
  EXPECT_EQ(calls[1].kind, Kind::SetVolume);
  EXPECT_EQ(calls[1].volume, 0x12345678u);
  EXPECT_EQ(TToneGen::GetInstanceCount(), 0);
}

// The whole program: an endless tone, then the close button.
TEST(ToneGen1, ClosingTheProgramInTheEndlessStateSilencesAndRestoresTheVolume) {
  platform::testing::ScopedRecordingSound sound;
  sound->deviceVolume = 0x0000FFFF;
  bool started = false;
  // A zero timer fires only once an event loop runs, which is inside RunPelorin2, when Form1 has
  // been created.
  QTimer::singleShot(0, [&] {
    Click(Form1->LbButton1);
    started = sound->playing;
    // Leaves only the calls made by closing. The started flag was taken just before, since by the
    // end the sound is silent.
    sound->Clear();
    Click(Form1->SpeedButton1);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // If the window fails to close, the loop ends after ten seconds with code 99, and the comparison
  // with 0 fails instead of the test hanging.
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  EXPECT_EQ(RunPelorin2(), 0);
  EXPECT_TRUE(started);
  EXPECT_FALSE(sound->playing);
  using Kind = platform::testing::RecordingSound::Kind;
  const auto& calls = sound->calls;
  // Guards the size() - 2 below, which would wrap on a shorter list. Only the last two calls are
  // compared, so others may come before them.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].kind, Kind::Play);
  EXPECT_EQ(calls[calls.size() - 2].sound, nullptr);
  EXPECT_EQ(calls.back().kind, Kind::SetVolume);
  EXPECT_EQ(calls.back().volume, 0x0000FFFFu);
}

}  // namespace
