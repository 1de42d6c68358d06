// The generator dialog on the offscreen platform, driven by real clicks and
// keys: the steps' wrap and clamp, the formats, typed and pasted values, the
// layout in dialog units, the tab order and the queued status line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <thread>

#include "Commands.h"
#include "EngineFixture.h"
#include "GeneratorDialog.h"
#include "MessageBox.h"
#include "Resources.h"

namespace tirvel::testing {
namespace {

// What to do to one edit box before the click. A row that gives {} gets Keep, which leaves the
// text the dialog put there; Empty clears the box and enters nothing.
struct Input {
  enum How { Keep, Type, Paste, Empty } how = Keep;
  std::string text;
};

class DialogTest : public ::testing::Test {
 protected:
  // The engine is reset before the dialog is built, so g_period is 0 until a button builds a
  // table. A failed wait for the window is fatal here, and the test body is then skipped.
  void SetUp() override {
    ResetEngine();
    dialog = std::make_unique<GeneratorDialog>(nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void TearDown() override {
    dialog.reset();
    ResetEngine();
  }

  QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog->Control(id)); }
  QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dialog->Control(id)); }
  std::string TextOf(int id) const { return Edit(id)->text().toStdString(); }
  void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

  // Replaces a box's text through key events: Ctrl+A and Delete clear it, then the text is typed
  // or pasted. Typing lets digits through and drops the rest, so rows with a sign, spaces or
  // letters have to paste. The closing assertion catches input the box refused; being in a helper,
  // it ends Enter and not the test that called it.
  void Enter(int id, const Input& input) {
    if (input.how == Input::Keep) return;
    QLineEdit* edit = Edit(id);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (input.how == Input::Type) QTest::keyClicks(edit, QString::fromStdString(input.text));
    if (input.how == Input::Paste) {
      QGuiApplication::clipboard()->setText(QString::fromStdString(input.text));
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    ASSERT_EQ(edit->text().toStdString(), input.how == Input::Empty ? "" : input.text);
  }

  std::unique_ptr<GeneratorDialog> dialog;
};

TEST_F(DialogTest, StartsAtThousandHertzFiftyPercentWithTheCreditLine) {
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Генератор");
  EXPECT_EQ(TextOf(IDC_AMPLITUDE), "50 %");
  EXPECT_EQ(TextOf(IDC_FREQUENCY), "1000 Гц");
  EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(IDC_STATUS))->text().toStdString(), kCreditLine);
  EXPECT_EQ(QApplication::focusWidget(), Button(IDOK));
}

struct StepRow {
  const char* name;
  Input amplitude;
  Input frequency;
  int button;
  std::string amplitudeText;
  std::string frequencyText;
};

// WithParamInterface adds the row to DialogTest, which already derives from Test; TestWithParam
// would bring in Test a second time.
class StepTest : public DialogTest, public ::testing::WithParamInterface<StepRow> {};

// One click reads both boxes, steps one value or picks a shape, brings both values into range and
// writes both back with their units, so both texts are checked even where a row changes one.
TEST_P(StepTest, ReadsStepsBringsIntoRangeAndRewrites) {
  const StepRow& row = GetParam();
  Enter(IDC_AMPLITUDE, row.amplitude);
  Enter(IDC_FREQUENCY, row.frequency);
  Click(row.button);
  EXPECT_EQ(TextOf(IDC_AMPLITUDE), row.amplitudeText);
  EXPECT_EQ(TextOf(IDC_FREQUENCY), row.frequencyText);
  // The table was rebuilt for the values shown.
  const int32_t frequency = DecimalValue(row.frequencyText);
  // The plain quotient holds for the frequencies in these rows, such as 340 Hz: 44100 / 340 = 129.
  // A new row ending at 49, 98, 196, 735, 1470 or 2940 Hz would fail here, as the engine's period
  // is one less there.
  EXPECT_EQ(g_period, static_cast<uint32_t>(44100 / frequency));
}

using In = Input;
// Amplitude wraps: 95 + 10 = 105 becomes 0, and 5 - 10 = -5 becomes 100. Frequency clamps to
// 1..22050: 500 - 1000 = -500 becomes 1, and 21500 + 1000 = 22500 becomes 22050. A shape button
// applies the same range check without a step, so a typed 250 % becomes 0. An emptied box counts
// as 0, hence 0 + 10 = 10 Hz.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, StepTest,
    ::testing::Values(
        StepRow{"AmplitudeHundredPlusOneWrapsToZero", {In::Type, "100"}, {}, IDC_AMP_UP_1, "0 %", "1000 Гц"},
        StepRow{"AmplitudeZeroMinusOneWrapsToHundred", {In::Type, "0"}, {}, IDC_AMP_DOWN_1, "100 %", "1000 Гц"},
        StepRow{"AmplitudeNinetyFivePlusTenWrapsToZero", {In::Type, "95"}, {}, IDC_AMP_UP_10, "0 %", "1000 Гц"},
        StepRow{"AmplitudeFiveMinusTenWrapsToHundred", {In::Type, "5"}, {}, IDC_AMP_DOWN_10, "100 %", "1000 Гц"},
        StepRow{"AmplitudeTwoFiftyBecomesZeroAtAShape", {In::Type, "250"}, {}, IDC_SINE, "0 %", "1000 Гц"},
        StepRow{"FrequencyOneMinusOneStays", {}, {In::Type, "1"}, IDC_FREQ_DOWN_1, "50 %", "1 Гц"},
        StepRow{"FrequencyFiveHundredMinusThousandClamps", {}, {In::Type, "500"}, IDC_FREQ_DOWN_1000, "50 %", "1 Гц"},
        StepRow{"FrequencyNearTopPlusThousandClamps", {}, {In::Type, "21500"}, IDC_FREQ_UP_1000, "50 %", "22050 Гц"},
        StepRow{"FrequencyTopPlusOneStays", {}, {In::Type, "22050"}, IDC_FREQ_UP_1, "50 %", "22050 Гц"},
        StepRow{"FrequencyHundredStep", {}, {In::Type, "440"}, IDC_FREQ_DOWN_100, "50 %", "340 Гц"},
        StepRow{"FrequencyTenStep", {}, {In::Type, "440"}, IDC_FREQ_UP_10, "50 %", "450 Гц"},
        StepRow{"EmptiedFrequencyPlusTen", {}, {In::Empty, ""}, IDC_FREQ_UP_10, "50 %", "10 Гц"},
        StepRow{"TypedZeroAndSineGiveOneHertz", {}, {In::Type, "0"}, IDC_SINE, "50 %", "1 Гц"},
        StepRow{"ShapeRewritesBothFormats", {In::Type, "50"}, {In::Type, "1000"}, IDC_RAMP, "50 %", "1000 Гц"},
        StepRow{"PastedTextCountsByItsLeadingNumber", {In::Paste, "  +7 dB"}, {In::Paste, "300x"}, IDC_SQUARE,
                "7 %", "300 Гц"},
        // Runs of digits past the 32-bit range saturate, and steps stop at the limits.
        StepRow{"HugeFrequencySaturates", {}, {In::Type, "99999999999999999999"}, IDC_SINE, "50 %", "22050 Гц"},
        StepRow{"FrequencyAtTheLimitPlusThousand", {}, {In::Type, "2147483647"}, IDC_FREQ_UP_1000, "50 %",
                "22050 Гц"},
        StepRow{"AmplitudeAtTheLimitPlusTen", {In::Type, "2147483647"}, {}, IDC_AMP_UP_10, "0 %", "1000 Гц"},
        StepRow{"AmplitudeAtTheLowLimitMinusOne", {In::Paste, "-2147483648"}, {}, IDC_AMP_DOWN_1, "100 %",
                "1000 Гц"},
        StepRow{"HugeNegativeAmplitudeMinusTen", {In::Paste, "-99999999999"}, {}, IDC_AMP_DOWN_10, "100 %",
                "1000 Гц"}),
    [](const auto& info) { return std::string(info.param.name); });

// The square comes first so that the sine click has a shape to change. 44100 / 440 = 100.2 gives a
// period of 100, which puts the crest at entry 25 and the trough at 75.
TEST_F(DialogTest, TypedFourFortyAndSineGiveAFourFortyHertzSine) {
  Click(IDC_SQUARE);
  ASSERT_EQ(g_waveform, 1);
  Enter(IDC_FREQUENCY, {Input::Type, "440"});
  Click(IDC_SINE);
  EXPECT_EQ(TextOf(IDC_FREQUENCY), "440 Гц");
  EXPECT_EQ(TextOf(IDC_AMPLITUDE), "50 %");
  EXPECT_EQ(g_waveform, 0);
  EXPECT_EQ(g_period, 100u);
  EXPECT_EQ(g_waveTable[0], 0);
  EXPECT_EQ(g_waveTable[25], 8191);
  EXPECT_EQ(g_waveTable[75], -8191);
}

// At 1000 Hz the period is 44: entry 43 lies in the square's high part, entry 22 is halfway along
// the ramp and entry 11 is the sine's crest.
TEST_F(DialogTest, ShapeButtonsPickTheirShape) {
  Click(IDC_SQUARE);
  EXPECT_EQ(g_waveform, 1);
  EXPECT_EQ(g_waveTable[0], -8192);
  EXPECT_EQ(g_waveTable[43], 8192);
  Click(IDC_RAMP);
  EXPECT_EQ(g_waveform, 2);
  EXPECT_EQ(g_waveTable[22], -4096);
  Click(IDC_SINE);
  EXPECT_EQ(g_waveform, 0);
  EXPECT_EQ(g_waveTable[11], 8191);
}

// Letter, sign, space, point and percent sign are dropped key by key, so 4a4- 0.% leaves 440.
TEST_F(DialogTest, EditBoxesTakeTypedDigitsOnly) {
  Enter(IDC_FREQUENCY, {Input::Empty, ""});
  QTest::keyClicks(Edit(IDC_FREQUENCY), "4a4- 0.%");
  EXPECT_EQ(TextOf(IDC_FREQUENCY), "440");
}

TEST_F(DialogTest, TypingAloneChangesNothing) {
  Enter(IDC_FREQUENCY, {Input::Type, "440"});
  // Still 0 from the reset: neither opening the dialog nor typing builds a table.
  EXPECT_EQ(g_period, 0u);
  EXPECT_EQ(TextOf(IDC_AMPLITUDE), "50 %");
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnits) {
  EXPECT_EQ(dialog->size(), dialog->DialogUnits(0, 0, 178, 183).size());
  EXPECT_EQ(Button(IDOK)->geometry(), dialog->DialogUnits(120, 148, 49, 15));
  EXPECT_EQ(Button(IDC_SQUARE)->geometry(), dialog->DialogUnits(115, 38, 50, 14));
  EXPECT_EQ(Edit(IDC_AMPLITUDE)->geometry(), dialog->DialogUnits(15, 114, 80, 14));
  EXPECT_EQ(dialog->Control(IDC_STATUS)->geometry(), dialog->DialogUnits(3, 169, 171, 11));
  // The picture takes its bitmap's size.
  EXPECT_EQ(dialog->Control(IDC_PICTURE)->geometry(),
            QRect(dialog->DialogUnits(112, 107, 0, 0).topLeft(), QSize(87, 57)));
  // Four horizontal units make one average character of the dialog's font.
  const QFontMetrics metrics(dialog->font());
  const int alphabet = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // alphabet / 26 is the width of two average characters, and adding 1 before halving rounds to
  // the nearest: a width of 390 gives 15, then 16 / 2 = 8.
  EXPECT_EQ(dialog->DialogUnits(0, 0, 4, 8).size(), QSize((alphabet / 26 + 1) / 2, metrics.height()));
  EXPECT_EQ(dialog->font().pointSize(), 8);
}

TEST_F(DialogTest, TabFollowsTheTemplateOrder) {
  const int order[] = {IDC_FREQ_UP_1000, IDC_FREQ_UP_100, IDC_FREQ_UP_10, IDC_FREQ_UP_1,
                       IDC_FREQ_DOWN_1000, IDC_FREQ_DOWN_100, IDC_FREQ_DOWN_10, IDC_FREQ_DOWN_1,
                       IDC_AMP_UP_10, IDC_AMP_UP_1, IDC_AMP_DOWN_10, IDC_AMP_DOWN_1,
                       IDC_SINE, IDC_SQUARE, IDC_RAMP, IDC_FREQUENCY, IDC_AMPLITUDE, IDOK};
  // OK has the focus at the start, so the first Tab wraps to the first control, and the last entry
  // shows the ring closing at OK.
  ASSERT_EQ(QApplication::focusWidget(), Button(IDOK));
  for (int id : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->Control(id)) << id;
  }
}

TEST_F(DialogTest, SpaceOnAFocusedStepButtonSteps) {
  Button(IDC_FREQ_UP_100)->setFocus();
  QTest::keyClick(Button(IDC_FREQ_UP_100), Qt::Key_Space);
  EXPECT_EQ(TextOf(IDC_FREQUENCY), "1100 Гц");
}

TEST_F(DialogTest, StatusLineIsUpdatedLaterOnItsOwnThread) {
  auto* status = qobject_cast<QLabel*>(dialog->Control(IDC_STATUS));
  StatusLine* line = g_statusLine;
  ASSERT_NE(line, nullptr);
  // The writer returns while this thread is busy joining it: it never waits.
  std::thread writer([line] { line->SetText("Speakers"); });
  writer.join();
  // The text is unchanged until this thread runs its event queue, which processEvents does next.
  EXPECT_EQ(status->text().toStdString(), kCreditLine);
  QCoreApplication::processEvents();
  EXPECT_EQ(status->text().toStdString(), "Speakers");
}

}  // namespace
}  // namespace tirvel::testing
