// TiKnob: which user actions move the knob and raise PositionChangeUser, and
// that code writes never do.
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <numbers>

#include "WidgetTestSupport.h"
#include "iKnob.h"

namespace {

using widget_tests::ShownWindow;

// The frequency knob as the main window stores it.
class KnobTest : public ::testing::Test {
 public:
  // The window is shown before the knob asks for the focus, because a widget in a hidden window
  // does not hold it yet. The window is the knob's parent and deletes it.
  void SetUp() override {
    Knob = new TiKnob(Window.get());
    Knob->setGeometry(9, 30, 208, 178);
    Knob->SetPositionMin(0);
    Knob->SetPositionMax(20000);
    Knob->SetKeyArrowStepSize(0.1);
    Knob->SetKeyPageStepSize(1.0);
    Knob->SetMouseWheelStepSize(1.0);
    Window.Show();
    Knob->setFocus();
  }

  // A point at Degrees (counter-clockwise from the right) about the pivot.
  QPoint At(double Degrees, double Radius = 60.0) const {
    const double a = Degrees * std::numbers::pi / 180.0;
    const QPointF c = Knob->Centre();
    // Widget coordinates grow downwards, so the sine is subtracted to keep angles
    // counter-clockwise. Rounding to whole pixels is what makes drag results slightly inexact.
    return QPoint(int(std::lround(c.x() + Radius * std::cos(a))), int(std::lround(c.y() - Radius * std::sin(a))));
  }

  // Delta is in Qt's wheel units, 120 to a notch. The pixel delta stays empty, so the knob has
  // only the angle delta to go by, and sendEvent returns after the event has been handled.
  void Wheel(int Delta) {
    const QPointF at = Knob->rect().center();
    QWheelEvent event(at, Knob->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Knob, &event);
  }

  ShownWindow Window;
  TiKnob* Knob = nullptr;
};

struct UserStep {
  const char* Name;
  double Start;
  std::function<void(KnobTest&, TiKnob&)> Act;
  double Expected;
  // How many times PositionChangeUser must be raised during Act. It counts changes of the value,
  // not input events.
  int Signals;
  // Drags land on whole pixels, a fraction of a degree off the angles named.
  double Tolerance = 1e-9;
};

void PrintTo(const UserStep& Step, std::ostream* Out) { *Out << Step.Name; }

// What one degree of turn is worth on a 270-degree sweep over 0..20000, about 74. Used as the
// tolerance, it allows drags to be off by one degree.
constexpr double kDegree = 20000.0 / 270;

class KnobUserStepTest : public KnobTest, public ::testing::WithParamInterface<UserStep> {};

// Steps are percent of the range: on 0..20000 an arrow moves 20, a page or a
// wheel notch 200.
const UserStep kUserSteps[] = {
    {"ArrowUp", 0, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_Up); }, 20, 1},
    {"ArrowRight", 0, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_Right); }, 20, 1},
    {"ArrowDown", 1000, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_Down); }, 980, 1},
    {"ArrowLeft", 1000, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_Left); }, 980, 1},
    {"PageUp", 0, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_PageUp); }, 200, 1},
    {"PageDown", 1000, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_PageDown); }, 800, 1},
    {"FivePageUpsMake1000Hz", 0,
     [](KnobTest&, TiKnob& k) {
       for (int i = 0; i < 5; ++i) QTest::keyClick(&k, Qt::Key_PageUp);
     },
     1000, 5},
    {"ArrowDownAtMinimum", 0, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_Down); }, 0, 0},
    {"PageUpAtMaximum", 20000, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_PageUp); }, 20000, 0},
    {"PageUpNearMaximumStopsThere", 19900, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_PageUp); },
     20000, 1},
    {"OtherKey", 1000, [](KnobTest&, TiKnob& k) { QTest::keyClick(&k, Qt::Key_A); }, 1000, 0},
    {"WheelNotchUp", 0, [](KnobTest& t, TiKnob&) { t.Wheel(120); }, 200, 1},
    {"WheelNotchDown", 1000, [](KnobTest& t, TiKnob&) { t.Wheel(-120); }, 800, 1},
    {"WheelTwoNotchesInOneEvent", 0, [](KnobTest& t, TiKnob&) { t.Wheel(240); }, 400, 1},
    {"WheelHalfNotchesAddUp", 0,
     [](KnobTest& t, TiKnob&) {
       // Fine wheels send parts of a notch. The knob has to keep the remainder: 60 + 60 makes one
       // step and one signal, while a single 60 moves nothing.
       t.Wheel(60);
       t.Wheel(60);
     },
     200, 1},
    {"WheelHalfNotchAlone", 0, [](KnobTest& t, TiKnob&) { t.Wheel(60); }, 0, 0},
    {"WheelDownAtMinimum", 0, [](KnobTest& t, TiKnob&) { t.Wheel(-120); }, 0, 0},
    // A clockwise drag turns the value up: a third of the 270-degree sweep per 90 degrees.
    {"DragClockwiseTwoSteps", 0,
     [](KnobTest& t, TiKnob& k) {
       // 90 to 60 to 30 degrees is 60 degrees clockwise, worth 4444. Each move changes the value,
       // hence two signals.
       QTest::mousePress(&k, Qt::LeftButton, {}, t.At(90));
       QTest::mouseMove(&k, t.At(60));
       QTest::mouseMove(&k, t.At(30));
       QTest::mouseRelease(&k, Qt::LeftButton, {}, t.At(30));
     },
     20000.0 * 60 / 270, 2, kDegree},
    {"DragCounterClockwise", 10000,
     [](KnobTest& t, TiKnob& k) {
       QTest::mousePress(&k, Qt::LeftButton, {}, t.At(0));
       QTest::mouseMove(&k, t.At(90));
       QTest::mouseRelease(&k, Qt::LeftButton, {}, t.At(90));
     },
     10000 - 20000.0 / 3, 1, kDegree},
    {"DragAcrossTheOpenBottom", 10000,
     [](KnobTest& t, TiKnob& k) {
       // From -80 to -100 degrees is a clockwise turn of 20, not 340 the other way.
       QTest::mousePress(&k, Qt::LeftButton, {}, t.At(-80));
       QTest::mouseMove(&k, t.At(-100));
       QTest::mouseRelease(&k, Qt::LeftButton, {}, t.At(-100));
     },
     10000 + 20000.0 * 20 / 270, 1, kDegree},
    {"DragPastMaximumStopsThere", 19000,
     [](KnobTest& t, TiKnob& k) {
       // The first move asks for 19000 + 6667 and stops at 20000 with one signal. The second turns
       // further the same way, changes nothing and must stay silent.
       QTest::mousePress(&k, Qt::LeftButton, {}, t.At(90));
       QTest::mouseMove(&k, t.At(0));
       QTest::mouseMove(&k, t.At(-60));
       QTest::mouseRelease(&k, Qt::LeftButton, {}, t.At(-60));
     },
     20000, 1},
    {"DragBelowMinimum", 0,
     [](KnobTest& t, TiKnob& k) {
       QTest::mousePress(&k, Qt::LeftButton, {}, t.At(90));
       QTest::mouseMove(&k, t.At(120));
       QTest::mouseRelease(&k, Qt::LeftButton, {}, t.At(120));
     },
     0, 0},
    {"PressAndReleaseWithoutMove", 5000,
     [](KnobTest& t, TiKnob& k) { QTest::mouseClick(&k, Qt::LeftButton, {}, t.At(45)); }, 5000, 0},
    {"RightButtonDrag", 5000,
     [](KnobTest& t, TiKnob& k) {
       QTest::mousePress(&k, Qt::RightButton, {}, t.At(90));
       QTest::mouseMove(&k, t.At(0));
       QTest::mouseRelease(&k, Qt::RightButton, {}, t.At(0));
     },
     5000, 0},
    {"MoveAfterRelease", 5000,
     [](KnobTest& t, TiKnob& k) {
       // Ends the drag before the pointer moves. The press alone must not make the knob jump to
       // the angle under it either.
       QTest::mouseClick(&k, Qt::LeftButton, {}, t.At(90));
       QTest::mouseMove(&k, t.At(0));
     },
     5000, 0},
};

TEST_P(KnobUserStepTest, MovesAndSignalsOncePerRealChange) {
  const UserStep& step = GetParam();
  Knob->SetPosition(step.Start);
  // Created after the start position is written, so only what Act does is counted.
  QSignalSpy spy(Knob, &TiKnob::PositionChangeUser);
  step.Act(*this, *Knob);
  EXPECT_NEAR(Knob->Position(), step.Expected, step.Tolerance);
  EXPECT_EQ(spy.count(), step.Signals);
}

INSTANTIATE_TEST_SUITE_P(Knob, KnobUserStepTest, ::testing::ValuesIn(kUserSteps),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KnobTest, SignalComesAfterThePositionIsStored) {
  double seen = -1;
  // -1 lies outside the range, so the test also fails if the signal never comes.
  QObject::connect(Knob, &TiKnob::PositionChangeUser, [&] { seen = Knob->Position(); });
  QTest::keyClick(Knob, Qt::Key_PageUp);
  EXPECT_EQ(seen, 200);
}

TEST_F(KnobTest, LevelKnobArrowStepIsATenth) {
  Knob->SetPositionMax(100);
  for (int i = 0; i < 5; ++i) QTest::keyClick(Knob, Qt::Key_Up);
  // Steps are a percentage of the range, so 0.1 % of 100 is 0.1 a press. Tenths are not exact in
  // binary, hence the comparison that allows for rounding.
  EXPECT_DOUBLE_EQ(Knob->Position(), 0.5);
  QTest::keyClick(Knob, Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(Knob->Position(), 1.5);
}

TEST_F(KnobTest, StepsFollowANarrowedRange) {
  Knob->SetPositionMin(10);
  Knob->SetPositionMax(100);
  Knob->SetPosition(10);
  QTest::keyClick(Knob, Qt::Key_PageUp);
  // One percent of the width, 100 - 10 = 90, is 0.9. A step taken from the maximum alone would
  // give 11.
  EXPECT_DOUBLE_EQ(Knob->Position(), 10.9);
}

TEST_F(KnobTest, CodeWritesClampAndNeverSignal) {
  QSignalSpy spy(Knob, &TiKnob::PositionChangeUser);
  Knob->SetPosition(25000);
  EXPECT_EQ(Knob->Position(), 20000);
  Knob->SetPosition(-3);
  EXPECT_EQ(Knob->Position(), 0);
  Knob->SetPosition(500);
  Knob->SetPositionMax(10);
  // Narrowing the range pulls the position in with it, and widening it again does not bring the
  // old value back.
  EXPECT_EQ(Knob->Position(), 10);
  Knob->SetPositionMin(0);
  Knob->SetPositionMax(20000);
  EXPECT_EQ(Knob->Position(), 10);
  Knob->SetPositionMin(300);
  EXPECT_EQ(Knob->Position(), 300);
  // Goes through Qt's property system. It reaches the knob only if Position is declared as a
  // property; otherwise Qt would store a separate dynamic value and the position would stay at
  // 300.
  Knob->setProperty("Position", 700.0);
  EXPECT_EQ(Knob->Position(), 700);
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(KnobTest, EndsWrittenOneAtATimeAcrossTheOldRange) {
  // From the sub-range 0..10 to 17000..20000: the new minimum lies above the
  // old maximum for one write.
  QSignalSpy spy(Knob, &TiKnob::PositionChangeUser);
  Knob->SetPositionMax(10);
  Knob->SetPosition(0);
  Knob->SetPositionMin(17000);
  EXPECT_EQ(Knob->PositionMin(), 17000);
  // Writing one end must not move the other. If the minimum pushed the maximum up, the result
  // would depend on the order in which the two are written.
  EXPECT_EQ(Knob->PositionMax(), 10);
  Knob->SetPositionMax(20000);
  Knob->SetPosition(17000);
  EXPECT_EQ(Knob->Position(), 17000);
  EXPECT_EQ(Knob->PositionMin(), 17000);
  EXPECT_EQ(Knob->PositionMax(), 20000);
  // The range upside down for a moment gives a knob that still paints.
  Knob->SetPositionMax(10);
  EXPECT_FALSE(Knob->grab().isNull());
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(KnobTest, ClickTakesTheFocusAndStaysWithTheKnob) {
  auto* other = new TiKnob(Window.get());
  other->setGeometry(250, 30, 100, 100);
  other->show();
  // SetUp gave the focus to the first knob, so it has to be taken away for the click to prove
  // anything.
  other->setFocus();
  ASSERT_FALSE(Knob->hasFocus());
  QTest::mousePress(Knob, Qt::LeftButton, {}, At(90));
  EXPECT_TRUE(Knob->hasFocus());
  EXPECT_TRUE(Knob->Active());
  QTest::mouseRelease(Knob, Qt::LeftButton, {}, At(90));
  // Qt passes a mouse press that a widget ignores on to its parent, so the knob must accept it.
  EXPECT_EQ(Window->Presses, 0) << "a press on the knob reached the window under it";
}

TEST_F(KnobTest, IndicatorPointsAtThePositionInItsActiveOrInactiveColour) {
  Knob->SetIndicatorActiveColor(Qt::red);
  Knob->SetIndicatorInactiveColor(QColor(0, 128, 0));
  // Well inside the cap, on the line the indicator is drawn along. The sweep starts at 225 degrees
  // for the minimum, passes 90 in the middle and ends at -45 for the maximum.
  const double r = Knob->CapRadius() * 0.6;
  auto pixelAt = [&](const QImage& image, double degrees) { return QColor(image.pixel(At(degrees, r))); };

  Knob->clearFocus();
  Knob->SetPosition(0);
  QImage image = widget_tests::Render(*Knob);
  EXPECT_EQ(pixelAt(image, 225), QColor(0, 128, 0));
  EXPECT_NE(pixelAt(image, -45), QColor(0, 128, 0));

  Knob->SetPosition(20000);
  image = widget_tests::Render(*Knob);
  EXPECT_EQ(pixelAt(image, -45), QColor(0, 128, 0));
  // The old angle is checked as well, so an indicator left over from the previous position would
  // show.
  EXPECT_NE(pixelAt(image, 225), QColor(0, 128, 0));

  Knob->SetPosition(10000);
  Knob->setFocus();
  image = widget_tests::Render(*Knob);
  EXPECT_EQ(pixelAt(image, 90), QColor(Qt::red));
  EXPECT_EQ(widget_tests::CountPixels(image, QColor(0, 128, 0)), 0);
}

TEST_F(KnobTest, TriangleIndicatorSitsOnTheRim) {
  Knob->SetIndicatorStyle(TiKnob::iisTriangle);
  Knob->SetIndicatorSize(5);
  Knob->SetIndicatorInactiveColor(QColor(0, 0, 128));
  Knob->clearFocus();
  Knob->SetPosition(10000);
  const QImage image = widget_tests::Render(*Knob);
  EXPECT_EQ(QColor(image.pixel(At(90, Knob->CapRadius() - 5))), QColor(0, 0, 128));
  // The default indicator above colours the cap at 0.6 of its radius; the triangle has to leave
  // the inner half free.
  EXPECT_NE(QColor(image.pixel(At(90, Knob->CapRadius() * 0.5))), QColor(0, 0, 128));
}

TEST_F(KnobTest, TicksInTheirColours) {
  Knob->SetTickMajorColor(QColor(255, 0, 0));
  Knob->SetTickMinorColor(QColor(0, 0, 255));
  const QImage image = widget_tests::Render(*Knob);
  // Majors at the ends and at every fifth of the sweep; minors between.
  const double outer = Knob->CapRadius() / 0.72 - 2;
  // A fifth of the sweep is 54 degrees, so the majors checked are at 225, 171, 63 and -45. Half an
  // interval on, at 198, there must be no red.
  for (double degrees : {225.0, 225.0 - 270.0 / 5, 225.0 - 3 * 270.0 / 5, -45.0})
    EXPECT_TRUE(widget_tests::Near(QColor(image.pixel(At(degrees, outer))), QColor(255, 0, 0))) << degrees;
  EXPECT_FALSE(widget_tests::Near(QColor(image.pixel(At(225 - 270.0 / 10, outer))), QColor(255, 0, 0)));
  // 4 minors in each of the 5 intervals.
  EXPECT_GT(widget_tests::CountNear(image, QColor(0, 0, 255), 100), 20 * 4);
}

}  // namespace
