// Typed frequency, level and sounding time: the type-in toggles, the digit
// filter, the exit checks with their limits and warnings, the apply buttons
// and the endless choice, by mouse and keys on the shown window.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "ControllerFixture.h"
#include "QtMessageBoxes.h"

namespace {

// The expected warning of each box, kept as UTF-8 bytes. The rows point at these arrays and the
// modal test converts one with QString::fromUtf8, so both ways of showing a warning are held to
// the same wording.
const char kFrequencyWarning[] = "Введите значение частоты сигнала.";
const char kLevelWarning[] = "Введите значение уровня громкости.";
const char kDurationWarning[] = "Введите время звучания сигнала в миллисекундах.";

// Starts each test with the three boxes ready for typing: SpeedButton6 brings out Edit1 and
// BitBtn2, SpeedButton7 brings out Edit2 and BitBtn3, and CheckBox1 enables Edit3. Tests about the
// first toggle or the disabled Edit3 therefore use ControllerFixture directly.
class TypedValuesFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    Click(Form1->SpeedButton6);
    Click(Form1->SpeedButton7);
    Widen();
    ClickCheckBox1();  // timed: Edit3 can be typed into
    // The clicks above are set-up, so anything they recorded is dropped and the counts in the
    // tests start from nothing.
    sound->Clear();
  }
  // Any number other than 1 or 2 gives Edit3.
  TEdit* Box(int n) const { return n == 1 ? Form1->Edit1 : n == 2 ? Form1->Edit2 : Form1->Edit3; }
  // Moves the focus away by a click on the level knob's display area.
  static void LeaveBox() { FocusKnob(Form1->iKnob2); }
};

// What an exit check leaves.
struct ExitRow {
  const char* name;
  int box;               // 1 Edit1, 2 Edit2, 3 Edit3
  bool paste;            // pasted, else typed
  const char* entered;   // what reaches the box
  const char* text;      // its text after the check
  const char* warning;   // null: none
  // 0 is the untouched starting position. A number within the limit leaves it there, because the
  // exit check corrects the text and does not apply it.
  double knob;           // where the box's knob ends (-1: it has none)
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitRow; without it a failing row is printed as raw bytes.
void PrintTo(const ExitRow& r, std::ostream* os) { *os << r.name; }

// An entry ends in one of three ways: a number within the limit stays as entered, a larger one is
// cut to the limit silently, and a text that is no signed 32-bit number becomes "0" with the
// warning. So 2147483647 in box 2 gives 100, but 2147483648 gives 0. For 4294967296 the warning
// matters most, since a conversion that wrapped would also end at 0, but silently.
const ExitRow kExits[] = {
    {"FrequencyAtTheLimitStays", 1, false, "20000", "20000", nullptr, 0},
    {"FrequencyOneAboveBecomesTheLimit", 1, false, "20001", "20000", nullptr, 20000},
    {"FrequencyLeadingZerosStay", 1, false, "0050", "0050", nullptr, 0},
    {"FrequencyElevenNinesIsNoNumber", 1, false, "99999999999", "0", kFrequencyWarning, 0},
    {"LevelOneAboveBecomesTheLimit", 2, false, "101", "100", nullptr, 100},
    {"LevelElevenNinesIsNoNumber", 2, false, "99999999999", "0", kLevelWarning, 0},
    {"LevelLargestSigned32BecomesTheLimit", 2, false, "2147483647", "100", nullptr, 100},
    {"LevelOnePastSigned32IsNoNumber", 2, false, "2147483648", "0", kLevelWarning, 0},
    {"DurationOneAboveBecomesTheLimit", 3, false, "30001", "30000", nullptr, -1},
    {"DurationZeroStays", 3, false, "0", "0", nullptr, -1},
    {"DurationElevenNinesIsNoNumber", 3, false, "99999999999", "0", kDurationWarning, -1},
    {"TypedLettersSignsAndBlanksNeverArrive", 1, false, "-1a 2.3+", "123", nullptr, 0},
    {"PastedMinus", 1, true, "-5", "0", kFrequencyWarning, 0},
    {"PastedPlus", 2, true, "+5", "0", kLevelWarning, 0},
    {"PastedBlanks", 3, true, " 12 ", "0", kDurationWarning, -1},
    {"PastedLetters", 1, true, "abc", "0", kFrequencyWarning, 0},
    {"PastedHexadecimal", 2, true, "$1F", "0", kLevelWarning, 0},
    {"PastedCyrillic", 3, true, "сто", "0", kDurationWarning, -1},
    {"PastedDigitsPastSigned32", 1, true, "4294967296", "0", kFrequencyWarning, 0},
    {"PastedDigitsAboveTheLimit", 1, true, "30000", "20000", nullptr, 20000},
};

class ExitCheckTest : public TypedValuesFixture, public ::testing::WithParamInterface<ExitRow> {};

// Brings one text into a box, takes the focus away and compares everything the exit check could
// have changed, including what it must leave alone.
TEST_P(ExitCheckTest, LeavesTheTextTheWarningAndTheKnob) {
  const ExitRow& row = GetParam();
  TEdit* box = Box(row.box);
  // Pasting goes round the key filter, so it is the way to bring signs, blanks and letters as far
  // as the exit check. Typed, "-1a 2.3+" arrives as "123".
  if (row.paste)
    Paste(box, QString::fromUtf8(row.entered));
  else
    Retype(box, row.entered);
  // The check is tied to losing the focus, so before this click the box still holds the text as
  // entered.
  LeaveBox();
  EXPECT_EQ(box->text(), QString::fromUtf8(row.text));
  if (row.warning) {
    // An ASSERT, because the lines below index the first box.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, row.warning);
    EXPECT_EQ(boxes->boxes[0].caption, "Внимание!");
    EXPECT_EQ(boxes->boxes[0].style, UINT(MB_OK));
  } else {
    EXPECT_TRUE(boxes->boxes.empty());
  }
  // Knob, bar and display follow only a number cut to the limit.
  if (row.box == 1) {
    EXPECT_EQ(Form1->iKnob1->Position(), row.knob);
    // The bar's scale begins at 10, so with the knob at 0 it stands at 10 and not at 0.
    EXPECT_EQ(Form1->iLedBar1->Position(), std::max(row.knob, 10.0));
    EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), row.knob);
  } else if (row.box == 2) {
    EXPECT_EQ(Form1->iKnob2->Position(), row.knob);
    EXPECT_EQ(Form1->iLedBar2->Position(), row.knob);
    EXPECT_EQ(Form1->iSevenSegmentAnalog2->Value(), row.knob);
  }
  // Nothing is applied and nothing sounds.
  EXPECT_EQ(Form1->FSignalFrequency, 0);
  EXPECT_EQ(Form1->FSignalLevel, 0);
  EXPECT_TRUE(Plays().empty());
  EXPECT_TRUE(sound->VolumeWrites().empty());
}

// The row names become the last part of the test names, so they must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(TypedValues, ExitCheckTest, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypedValuesFixture, EmptiedBoxBecomesZeroWithItsWarning) {
  for (int n : {1, 2, 3}) {
    // One recorder serves the three rounds, and the count of one below is meant per box.
    boxes->boxes.clear();
    Click(Box(n));
    // Puts the cursor behind the last character without selecting, so that one Backspace per
    // character empties the box. The number of presses is worked out once, before the first of
    // them shortens the text.
    Box(n)->end(false);
    Key(Qt::Key_Backspace, int(Box(n)->text().size()));
    // The box may have held "0" from the start, so without this check the "0" expected below could
    // be the old text.
    ASSERT_TRUE(Box(n)->text().isEmpty());
    LeaveBox();
    EXPECT_EQ(Box(n)->text(), QStringLiteral("0"));
    ASSERT_EQ(boxes->boxes.size(), 1u) << n;
    EXPECT_EQ(boxes->boxes[0].text, n == 1 ? kFrequencyWarning : n == 2 ? kLevelWarning : kDurationWarning);
  }
}

TEST_F(TypedValuesFixture, DigitFilterLetsDigitsAndEditingKeysThrough) {
  Click(Form1->Edit1);
  Form1->Edit1->selectAll();
  Type("12");
  // Enter, Return and Escape must neither add a character nor select the text or move the cursor:
  // the "3" typed after them has to land behind "12".
  Key(Qt::Key_Enter);
  Key(Qt::Key_Return);
  Key(Qt::Key_Escape);
  Type("3");
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("123"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("12"));
  // With the cursor at the start, Delete takes the "1" of "12" and leaves "2", which shows that
  // the filter does not stop the editing keys.
  Key(Qt::Key_Home);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("2"));
  // Ctrl+V comes with a character, which the filter keeps out, and the paste
  // with it.
  QGuiApplication::clipboard()->setText(QStringLiteral("77"));
  // "77" is all digits and would be a valid entry, so a box still at "2" shows that the key itself
  // was stopped.
  Key(Qt::Key_V, 1, Qt::ControlModifier);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("2"));
}

// The click on BitBtn2 first causes the exit check, which accepts "0050" and keeps its zeros, and
// then applies the converted value, 50. Text and value may therefore look different afterwards.
TEST_F(TypedValuesFixture, LeadingZerosApplyAsTheirValue) {
  Retype(Form1->Edit1, "0050");
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("0050"));
  EXPECT_EQ(Form1->FSignalFrequency, 50);
  EXPECT_EQ(Form1->iKnob1->Position(), 50.0);
  EXPECT_EQ(Form1->iLedBar1->Position(), 50.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 50.0);
}

// The exit check runs at the press of the button that takes the focus,
// before that button acts at the release.
TEST_F(TypedValuesFixture, ExitCheckRunsAtThePressBeforeTheApplyButtonActs) {
  Retype(Form1->Edit1, "25000");
  // Press and release are sent apart so that the state between them can be seen: the box and knob
  // are already corrected to 20000, but the applied frequency is still 0.
  Press(Form1->BitBtn2, Qt::LeftButton, Form1->BitBtn2->rect().center());
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("20000"));
  EXPECT_EQ(Form1->iKnob1->Position(), 20000.0);
  EXPECT_EQ(Form1->FSignalFrequency, 0);
  Release(Form1->BitBtn2, Qt::LeftButton, Form1->BitBtn2->rect().center());
  EXPECT_EQ(Form1->FSignalFrequency, 20000);
}

TEST_F(TypedValuesFixture, ExitCheckRunsAtThePressBeforeTheStartButtonActs) {
  Click(Form1->Edit3);
  Form1->Edit3->selectAll();
  Key(Qt::Key_Backspace);
  Press(Form1->LbButton1, Qt::LeftButton, QPoint(20, 20));
  EXPECT_EQ(Form1->Edit3->text(), QStringLiteral("0"));
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, kDurationWarning);
  // The warning has come at the press, but the start belongs to the release.
  EXPECT_TRUE(Starts().empty());
  Release(Form1->LbButton1, Qt::LeftButton, QPoint(20, 20));
  ASSERT_EQ(Starts().size(), 1u);
  const auto heard = LastStarted();
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->durationMs, 10);  // "0", raised by the component
  // Still the one warning from the press: the start read the corrected "0", which is a valid
  // number.
  EXPECT_EQ(boxes->boxes.size(), 1u);
}

// With the real modal box, the press that raised it is over: the button
// that took the focus does not act when the user has closed the box.
TEST_F(TypedValuesFixture, ModalWarningAtThePressEndsThatPress) {
  // The call hands back the implementation it replaces. It is held here and put back once the real
  // box has closed, before the expectations run.
  auto recording = platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  // Filled while the box is up, since the box is gone by the time the expectations are checked.
  struct Seen {
    bool shown = false, appModal = false, mainBlocked = false;
    QString title, text;
    // Starts at a value other than the expected NoIcon, so the check cannot pass on an icon that
    // was never read.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
  } seen;
  Retype(Form1->Edit2, "");
  // Looks at the box once it is up, then closes it with Enter.
  QTimer poll;
  // Runs in the event loop of the modal box, while the Press below has not yet returned.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer fires before the box is up and may fire again before it has closed; one look and
    // one Enter are wanted.
    if (!box || seen.shown) return;
    seen.shown = true;
    seen.appModal = box->windowModality() == Qt::ApplicationModal;
    // A click on the main window behind the box. If it got through, the start button would have
    // recorded a start.
    Click(Form1->LbButton1);
    seen.mainBlocked = Starts().empty();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
  });
  // The timer must run before the press, because Press does not return until something closes the
  // box.
  poll.start(20);
  QSignalSpy clicks(Form1->BitBtn3, &QAbstractButton::clicked);
  Press(Form1->BitBtn3, Qt::LeftButton, Form1->BitBtn3->rect().center());
  Release(Form1->BitBtn3, Qt::LeftButton, Form1->BitBtn3->rect().center());
  poll.stop();
  platform::InstallMessageBoxes(std::move(recording));
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.appModal);
  EXPECT_TRUE(seen.mainBlocked);
  EXPECT_EQ(seen.title, QStringLiteral("Внимание!"));
  EXPECT_EQ(seen.text, QString::fromUtf8(kLevelWarning));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(Form1->Edit2->text(), QStringLiteral("0"));
  EXPECT_FALSE(Form1->BitBtn3->isDown());
  EXPECT_EQ(Form1->focusWidget(), Form1->BitBtn3);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  Form1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
  // The next click applies the "0".
  Form1->iKnob2->SetPosition(30);
  Click(Form1->BitBtn3);
  EXPECT_EQ(clicks.count(), 1);
  // The knob was set to 30 before the click, so 0 here has to come from the applied text.
  EXPECT_EQ(Form1->iKnob2->Position(), 0.0);
  EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(TypedValuesFixture, FrequencyAboveTheLimitInANarrowedRangeLeavesTheKnobInIt) {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 2);  // "0 - 10 гц"
  ASSERT_EQ(Form1->iKnob1->PositionMax(), 10.0);
  Click(Form1->SpeedButton3);  // the chooser no longer covers Edit1
  Retype(Form1->Edit1, "20001");
  LeaveBox();
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("20000"));
  // The box is cut to its own fixed limit of 20000, and the knob then cuts that value again to the
  // range chosen for it, 0 to 10.
  EXPECT_EQ(Form1->iKnob1->Position(), 10.0);
  EXPECT_EQ(Form1->iLedBar1->Position(), 10.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 10.0);
}

// Apply buttons: idle, timed and endless.
TEST_F(TypedValuesFixture, ApplyingAFrequencyWhileNothingSoundsTouchesNoTone) {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 4);  // "100 - 1000 гц"
  Click(Form1->SpeedButton3);  // the chooser no longer covers Edit1
  Retype(Form1->Edit1, "5");
  Click(Form1->BitBtn2);
  // Applying first gives the knob its whole range again. Within the chosen 100 to 1000 the typed 5
  // could not have been set.
  EXPECT_EQ(Form1->iKnob1->PositionMin(), 0.0);
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 20000.0);
  EXPECT_EQ(Form1->iKnob1->Position(), 5.0);
  EXPECT_EQ(Form1->iLedBar1->Position(), 10.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 5.0);
  EXPECT_EQ(Form1->FSignalFrequency, 5);
  EXPECT_EQ(Form1->ComboBox1->Text(), QStringLiteral("100 - 1000 гц"));
  EXPECT_TRUE(Plays().empty());
  // The next start plays it, at the component's lowest frequency.
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 20);
}

TEST_F(TypedValuesFixture, ApplyingInTheTimedStateWaitsForTheNextStart) {
  Retype(Form1->Edit3, "200");
  Click(Form1->LbButton1);
  sound->Clear();
  Retype(Form1->Edit1, "3000");
  Click(Form1->BitBtn2);
  Retype(Form1->Edit2, "40");
  Click(Form1->BitBtn3);
  EXPECT_TRUE(Plays().empty());
  EXPECT_TRUE(sound->VolumeWrites().empty());
  EXPECT_EQ(Form1->FSignalFrequency, 3000);
  EXPECT_EQ(Form1->FSignalLevel, 40);
  Click(Form1->LbButton1);
  const auto heard = LastStarted();
  ASSERT_TRUE(heard);
  // 3000 Hz for 200 ms is 3000 * 0.2 = 600 periods; the tolerance of one allows for a crossing at
  // either edge.
  EXPECT_NEAR(heard->risingCrossings, 600, 1);
}

TEST_F(TypedValuesFixture, ApplyingInTheEndlessStateRestartsWithTheToneItHad) {
  ClickCheckBox1();  // endless again
  Click(Form1->RadioButton4, QPoint(8, 10));  // triangle
  Click(Form1->LbButton1);
  Click(Form1->RadioButton9, QPoint(8, 10));  // stereo, not taken by the apply buttons
  sound->Clear();
  Retype(Form1->Edit1, "1500");
  Click(Form1->BitBtn2);
  auto starts = Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].flags, DWORD(SND_MEMORY | SND_ASYNC | SND_LOOP));
  auto heard = Analyse(starts[0].image);
  ASSERT_TRUE(heard);
  // The looped image lasts one second, so its count of crossings equals the frequency.
  EXPECT_NEAR(heard->risingCrossings, 1500, 1);
  EXPECT_EQ(heard->channels, 1);
  EXPECT_EQ(Form1->ToneGen1->Waveform(), tgTriangle);
  sound->Clear();
  Retype(Form1->Edit2, "75");
  Click(Form1->BitBtn3);
  starts = Starts();
  ASSERT_EQ(starts.size(), 1u);
  // While the tone loops the two writes wait; the restart applies both.
  const auto volumes = sound->VolumeWrites();
  ASSERT_EQ(volumes.size(), 1u);
  // 75 % of 65535 is 49151.25, cut to 49151, in the low and the high word alike. The shift binds
  // tighter than the "|".
  EXPECT_EQ(volumes[0], 49151u | 49151u << 16);
  EXPECT_EQ(Form1->iKnob2->Position(), 75.0);
  EXPECT_EQ(Form1->iLedBar2->Position(), 75.0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog2->Value(), 75.0);
}

TEST_F(TypedValuesFixture, AppliedFrequencyReachesTheComponentAsItsLow16Bits) {
  ClickCheckBox1();
  Click(Form1->LbButton1);
  // No typing gets past the exit check's limit; a text written by code does.
  Form1->Edit1->setText(QStringLiteral("70000"));  // 65536 + 4464
  Click(Form1->BitBtn2);
  // The form keeps the whole number, the knob stops at its maximum of 20000 and the component gets
  // 70000 - 65536 = 4464, so the three differ.
  EXPECT_EQ(Form1->FSignalFrequency, 70000);
  EXPECT_EQ(Form1->iKnob1->Position(), 20000.0);
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 4464);
}

TEST_F(TypedValuesFixture, ApplyButtonWithAnUnconvertibleTextWarnsAndAppliesNothing) {
  ClickCheckBox1();
  Click(Form1->LbButton1);
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 5);  // "1000 - 3000 гц"
  Click(Form1->SpeedButton3);
  FocusKnob(Form1->iKnob2);  // wherever the hidden list left the focus
  sound->Clear();
  // Edit1 must not have the focus here. Otherwise the press would run the exit check, turn the
  // text into "0", and the button would then apply that 0 in place of meeting an empty text.
  Form1->Edit1->setText(QString());
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("0"));
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, kFrequencyWarning);
  EXPECT_EQ(Form1->iKnob1->PositionMin(), 0.0);  // reset before the text was read
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 20000.0);
  // Knob and frequency keep the 1000 that the chooser set, the low end of its range.
  EXPECT_EQ(Form1->iKnob1->Position(), 1000.0);
  EXPECT_EQ(Form1->FSignalFrequency, 1000);
  EXPECT_TRUE(Plays().empty());
}

TEST_F(TypedValuesFixture, TypeInTogglesShowAndHideWithTheirHints) {
  // The fixture showed both once.
  EXPECT_FALSE(Form1->Edit1->isHidden());
  EXPECT_FALSE(Form1->BitBtn2->isHidden());
  EXPECT_EQ(Form1->SpeedButton6->toolTip(), QStringLiteral("Скрыть"));
  EXPECT_EQ(Form1->SpeedButton7->toolTip(), QStringLiteral("Скрыть"));
  Click(Form1->SpeedButton6);
  Click(Form1->SpeedButton7);
  EXPECT_TRUE(Form1->Edit1->isHidden());
  EXPECT_TRUE(Form1->BitBtn2->isHidden());
  EXPECT_TRUE(Form1->Edit2->isHidden());
  EXPECT_TRUE(Form1->BitBtn3->isHidden());
  EXPECT_EQ(Form1->SpeedButton6->toolTip(), QStringLiteral("Задать дискретно"));
  EXPECT_EQ(Form1->SpeedButton7->toolTip(), QStringLiteral("Задать дискретно"));
  EXPECT_EQ(Form1->SpeedButton7->toolTipDuration(), 7000);
}

// Uses the plain ControllerFixture because TypedValuesFixture has already toggled SpeedButton7,
// which replaces the initial hint.
TEST_F(ControllerFixture, FirstToggleOfTheLevelBoxDropsTheLeadingBlankOfItsHint) {
  EXPECT_EQ(Form1->SpeedButton7->toolTip(), QStringLiteral(" Задать дискретно"));
  Click(Form1->SpeedButton7);
  EXPECT_EQ(Form1->SpeedButton7->toolTip(), QStringLiteral("Скрыть"));
  Click(Form1->SpeedButton7);
  EXPECT_EQ(Form1->SpeedButton7->toolTip(), QStringLiteral("Задать дискретно"));
}

TEST_F(ControllerFixture, ShowingTheFrequencyBoxGivesTheKnobItsWholeRangeOnly) {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 6);  // "3000 - 5000 гц"
  Click(Form1->SpeedButton3);
  FocusKnob(Form1->iKnob2);
  sound->Clear();
  Click(Form1->SpeedButton6);
  EXPECT_EQ(Form1->iKnob1->PositionMin(), 0.0);
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 20000.0);
  EXPECT_EQ(Form1->iKnob1->Position(), 3000.0);
  EXPECT_EQ(Form1->FSignalFrequency, 3000);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("3000"));  // what the chooser wrote
  EXPECT_TRUE(Plays().empty());
  // Hiding changes no range.
  Form1->iKnob1->SetPositionMax(500);
  Click(Form1->SpeedButton6);
  // 500 belongs to no step of the toggle, so a reset on hiding would show up as 20000.
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 500.0);
}

TEST_F(ControllerFixture, EndlessChoiceEnablesEdit3AndTouchesNoTone) {
  Widen();
  Click(Form1->LbButton1);
  sound->Clear();
  EXPECT_FALSE(Form1->Edit3->isEnabled());
  ClickCheckBox1();
  EXPECT_TRUE(Form1->Edit3->isEnabled());
  EXPECT_EQ(Form1->Edit3->text(), QStringLiteral("0"));
  ClickCheckBox1();
  EXPECT_FALSE(Form1->Edit3->isEnabled());
  EXPECT_EQ(Form1->Edit3->text(), QStringLiteral("0"));
  EXPECT_TRUE(Plays().empty());
  // Switching between timed and endless concerns the next start; the loop that is already running
  // goes on.
  EXPECT_TRUE(sound->playing);
}

}  // namespace
