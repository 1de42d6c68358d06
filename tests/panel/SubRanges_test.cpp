// The frequency sub-range chooser and the LED bars' hints, by mouse and keys
// on the shown window.
#include <QAbstractItemView>
#include <QApplication>

#include "ControllerFixture.h"

namespace {

struct SubRangeRow {
  const char* text;
  double min, max;
  bool refresh;
};

const SubRangeRow kRows[] = {
    {"весь диапазон", 0, 20000, false},      {"0 - 10 гц", 0, 10, false},
    {"10 - 100 гц", 10, 100, true},          {"100 - 1000 гц", 100, 1000, true},
    {"1000 - 3000 гц", 1000, 3000, true},    {"3000 - 5000 гц", 3000, 5000, true},
    {"5000 - 7000 гц", 5000, 7000, true},    {"7000 - 10000 гц", 7000, 10000, true},
    {"10000 - 12000 гц", 10000, 12000, true}, {"12000 - 15000 гц", 12000, 15000, true},
    {"15000 - 17000 гц", 15000, 17000, true}, {"17000 - 20000 гц", 17000, 20000, true},
};

class SubRangeFixture : public ControllerFixture {
 protected:
  // Opens the list with a click and picks the item with another.
  static void Pick(int row) {
    TComboBox* combo = Form1->ComboBox1;
    Click(combo);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::qWait(QApplication::doubleClickInterval());
    const QRect item = list->visualRect(combo->model()->index(row, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(item.center())) << "item " << row << " out of view";
    Click(list->viewport(), item.center());
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }, 2000));
  }
};

class SubRangeTest : public SubRangeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SubRangeTest, SetsTheKnobsRangeAndTheKeptFrequencyButNoTone) {
  const int index = GetParam();
  const SubRangeRow& row = kRows[index];
  // A frequency of 600 on show and an endless tone at it.
  FocusKnob(Form1->iKnob1);
  Key(Qt::Key_PageUp, 3);
  Click(Form1->LbButton1);
  sound->Clear();
  Click(Form1->SpeedButton3);
  Pick(index);
  EXPECT_EQ(Form1->ComboBox1->Text(), QString::fromUtf8(row.text));
  EXPECT_EQ(Form1->iKnob1->PositionMin(), row.min);
  EXPECT_EQ(Form1->iKnob1->PositionMax(), row.max);
  EXPECT_EQ(Form1->iKnob1->Position(), row.min);
  EXPECT_EQ(Form1->FSignalFrequency, int32_t(row.min));
  const double shown = row.refresh ? row.min : 600;
  EXPECT_EQ(Form1->iLedBar1->Position(), std::max(shown, 10.0));
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), shown);
  EXPECT_EQ(Form1->Edit1->text(), QString::number(shown));
  // The tone plays on unchanged until the knob is turned.
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 600);
  EXPECT_TRUE(sound->playing);
}

INSTANTIATE_TEST_SUITE_P(SubRanges, SubRangeTest, ::testing::Range(0, 12),
                         [](const auto& info) { return "Row" + std::to_string(info.param + 1); });

TEST_F(SubRangeFixture, ArrowKeysApplyEveryRowTheyPass) {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  for (int index = 0; index < 12; ++index) {
    Key(Qt::Key_Down);
    ASSERT_EQ(Form1->ComboBox1->currentIndex(), index);
    EXPECT_EQ(Form1->iKnob1->PositionMin(), kRows[index].min) << index;
    EXPECT_EQ(Form1->iKnob1->PositionMax(), kRows[index].max) << index;
    EXPECT_EQ(Form1->FSignalFrequency, int32_t(kRows[index].min)) << index;
  }
  // Back to the whole range: the knob at 0, the kept frequency 0, while the
  // bar, the display and Edit1 keep the last refreshed value.
  Key(Qt::Key_Home);
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 20000.0);
  EXPECT_EQ(Form1->iKnob1->Position(), 0.0);
  EXPECT_EQ(Form1->FSignalFrequency, 0);
  EXPECT_EQ(Form1->iSevenSegmentAnalog1->Value(), 17000.0);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("17000"));
  // The next start asks for 0 Hz, which the component plays at 20 Hz.
  Click(Form1->LbButton1);
  EXPECT_EQ(Form1->ToneGen1->Frequency(), 20);
}

TEST_F(SubRangeFixture, KnobTurnsWithinTheChosenRange) {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 3);  // "10 - 100 гц"
  FocusKnob(Form1->iKnob1);
  Key(Qt::Key_PageUp, 2);  // 1 % of 90 each
  EXPECT_DOUBLE_EQ(Form1->iKnob1->Position(), 11.8);
  EXPECT_EQ(Form1->FSignalFrequency, 12);
}

TEST_F(SubRangeFixture, ButtonShowsAndHidesTheChooserWithItsHint) {
  EXPECT_EQ(Form1->SpeedButton3->toolTip(), QStringLiteral("Выбрать поддиапазон регулятора частоты"));
  Click(Form1->SpeedButton3);
  EXPECT_FALSE(Form1->Panel5->isHidden());
  EXPECT_FALSE(Form1->ComboBox1->isHidden());
  EXPECT_EQ(Form1->SpeedButton3->toolTip(), QStringLiteral("Скрыть"));
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 2);
  Click(Form1->SpeedButton3);
  EXPECT_TRUE(Form1->Panel5->isHidden());
  EXPECT_TRUE(Form1->ComboBox1->isHidden());
  EXPECT_EQ(Form1->SpeedButton3->toolTip(), QStringLiteral("Выбрать поддиапазон регулятора частоты"));
  // Hiding keeps the item and the range.
  EXPECT_EQ(Form1->ComboBox1->Text(), QStringLiteral("0 - 10 гц"));
  EXPECT_EQ(Form1->iKnob1->PositionMax(), 10.0);
  EXPECT_EQ(Form1->SpeedButton3->toolTipDuration(), 7000);
}

// Hints rebuilt at every move over a bar, from the kept values.
struct HintRow {
  const char* bar;
  const char* before;  // before any knob was turned
  const char* after;   // at 600 Hz and level 7
};
void PrintTo(const HintRow& r, std::ostream* os) { *os << r.bar; }

const HintRow kHints[] = {
    {"iLedBar1", "Частота сигнала 0 Гц.", "Частота сигнала 600 Гц."},
    {"iLedBar2", "Уровень громкости 0.", "Уровень громкости 7."},
    {"iLedBar3", "Сигнал генератора включен. Частота сигнала 0 Гц.  Уровень громкости сигнала 0.",
     "Сигнал генератора включен. Частота сигнала 600 Гц.  Уровень громкости сигнала 7."},
};

class BarHintTest : public ControllerFixture, public ::testing::WithParamInterface<HintRow> {};

TEST_P(BarHintTest, IsBuiltFromTheKeptValuesAtEachMove) {
  const HintRow& row = GetParam();
  Click(Form1->LbButton1);  // the running strip shows
  auto* bar = Form1->findChild<TiLedBar*>(QString::fromLatin1(row.bar));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->toolTip().isEmpty());
  Move(bar, QPoint(5, 5));
  EXPECT_EQ(bar->toolTip(), QString::fromUtf8(row.before));
  FocusKnob(Form1->iKnob1);
  Key(Qt::Key_PageUp, 3);
  FocusKnob(Form1->iKnob2);
  Key(Qt::Key_PageUp, 7);
  // Not before the next move.
  EXPECT_EQ(bar->toolTip(), QString::fromUtf8(row.before));
  Move(bar, QPoint(6, 6));
  EXPECT_EQ(bar->toolTip(), QString::fromUtf8(row.after));
  EXPECT_EQ(bar->toolTipDuration(), 7000);
}

INSTANTIATE_TEST_SUITE_P(Hints, BarHintTest, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.bar); });

}  // namespace
