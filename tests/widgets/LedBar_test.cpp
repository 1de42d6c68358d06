// TiLedBar: the clamped position, which segments light in which colour, and
// the mouse-move event.
#include <QSignalSpy>

#include "WidgetTestSupport.h"
#include "iFrame.h"
#include "iLedBar.h"

namespace {

using widget_tests::Render;

// The frequency bar as the main window stores it.
class LedBarTest : public ::testing::Test {
 protected:
  // The range spans 19990, from 10 to 20000, and the position starts at its lower end. The number
  // of sections and the colours of the second and third stay at their defaults, so the tests read
  // those colours from the bar.
  void SetUp() override {
    Bar.resize(15, 237);
    Bar.SetPositionMin(10);
    Bar.SetPositionMax(20000);
    Bar.SetPosition(10);
    Bar.SetSectionEnd1(12000);
    Bar.SetSectionEnd2(16000);
    Bar.SetSectionColor1(QColor(0x42, 0xFF, 0x4B));
    Bar.SetBackGroundColor(QColor(0x9B, 0x9B, 0x9B));
    Bar.SetBorderStyle(TiLedBar::ibsRaised);
  }
  TiLedBar Bar;
};

TEST_F(LedBarTest, PositionIsHeldWithinTheRange) {
  const struct {
    double Written, Held;
  } rows[] = {{5, 10}, {0, 10}, {-1e9, 10}, {10, 10}, {12345.5, 12345.5}, {20000, 20000}, {20001, 20000}, {1e12, 20000}};
  // The held value is compared exactly: 12345.5 has to come back with its fraction, and only
  // values outside the range are moved to the nearer end.
  for (const auto& row : rows) {
    Bar.SetPosition(row.Written);
    EXPECT_EQ(Bar.Position(), row.Held) << row.Written;
  }
  Bar.SetPosition(15000);
  // A change of the range applies to the position already held: 15000 drops to 100. The new
  // minimum of 200 then lies above that maximum, and the position follows the minimum.
  Bar.SetPositionMax(100);
  EXPECT_EQ(Bar.Position(), 100);
  Bar.SetPositionMin(200);
  EXPECT_EQ(Bar.Position(), 200);
}

// The lit count is the position's share of the range times the segment count, rounded to the
// nearest: 0.49 of a segment lights none, 0.5 lights the first. The middle row relies on an even
// count, since with 31 segments 15.5 would round to 16 while count / 2 is 15.
TEST_F(LedBarTest, SegmentsLightUpToThePosition) {
  const int count = Bar.SegmentCount();
  ASSERT_GT(count, 30);
  const struct {
    double Position;
    int Lit;
  } rows[] = {{10, 0}, {20000, count}, {10 + 19990.0 / 2, count / 2}, {10 + 19990.0 / count * 0.49, 0}, {10 + 19990.0 / count * 0.5, 1}};
  for (const auto& row : rows) {
    Bar.SetPosition(row.Position);
    EXPECT_EQ(Bar.LitSegmentCount(), row.Lit) << row.Position;
  }
}

TEST_F(LedBarTest, EachSectionHasItsColour) {
  // The position is still 10, so no segment is lit; SegmentColor() gives the section's full colour
  // regardless of that.
  const int count = Bar.SegmentCount();
  EXPECT_EQ(Bar.SegmentColor(0), QColor(0x42, 0xFF, 0x4B));
  EXPECT_EQ(Bar.SegmentColor(count * 11 / 20), QColor(0x42, 0xFF, 0x4B));  // 11000
  EXPECT_EQ(Bar.SegmentColor(count * 14 / 20), Bar.SectionColor2());       // 14000
  EXPECT_EQ(Bar.SegmentColor(count - 1), Bar.SectionColor3());
  // With fewer sections the last one in use runs to the end of the bar, so the top segment takes
  // the second colour and then the first, although the section ends are unchanged.
  Bar.SetSectionCount(2);
  EXPECT_EQ(Bar.SegmentColor(count - 1), Bar.SectionColor2());
  Bar.SetSectionCount(1);
  EXPECT_EQ(Bar.SegmentColor(count - 1), QColor(0x42, 0xFF, 0x4B));
}

TEST_F(LedBarTest, LitSegmentsShineAndUnlitOnesGlowDimly) {
  // 9990 / 19990 is just under one half. With 40 segments that is 19.99, rounded to 20, so segment
  // count / 2 - 1 is the last lit one and count / 2 the first unlit one, both still in the first
  // section.
  Bar.SetPosition(10000);
  const QImage image = Render(Bar);
  const int count = Bar.SegmentCount();
  const QPoint firstLit = Bar.SegmentRect(0).center();
  const QPoint lastUnlit = Bar.SegmentRect(count - 1).center();
  EXPECT_EQ(QColor(image.pixel(firstLit)), QColor(0x42, 0xFF, 0x4B));
  EXPECT_EQ(QColor(image.pixel(Bar.SegmentRect(count / 2 - 1).center())), QColor(0x42, 0xFF, 0x4B));
  EXPECT_EQ(QColor(image.pixel(Bar.SegmentRect(count / 2).center())),
            instruments::Blend(QColor(0x9B, 0x9B, 0x9B), QColor(0x42, 0xFF, 0x4B), 0.22));
  const QColor dim(image.pixel(lastUnlit));
  EXPECT_NE(dim, Bar.SectionColor3());
  // The ground is grey with equal red and green, so the surplus of red has to come from the
  // segment's own colour.
  EXPECT_GT(dim.red(), dim.green()) << "an unlit red segment still shows its colour";
  // The first segment is at the bottom: the bar grows upwards.
  EXPECT_GT(firstLit.y(), lastUnlit.y());
  // Raised frame: light top-left edge, dark bottom-right edge, ground between segments.
  EXPECT_EQ(QColor(image.pixel(0, 100)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(14, 100)), QColor(0x40, 0x40, 0x40));
  EXPECT_EQ(QColor(image.pixel(2, 100)), QColor(0x9B, 0x9B, 0x9B));
}

TEST(LedBarDirection, SegmentsGrowTowardsTheirDirection) {
  const struct {
    TiLedBar::TSegmentDirection Direction;
    QSize Size;
    int Dx, Dy;  // the sign of the step from segment 0 to segment 1
  } rows[] = {{TiLedBar::idUp, {15, 200}, 0, -1},
              {TiLedBar::idDown, {15, 200}, 0, 1},
              {TiLedBar::idRight, {211, 35}, 1, 0},
              {TiLedBar::idLeft, {211, 35}, -1, 0}};
  for (const auto& row : rows) {
    TiLedBar bar;
    bar.resize(row.Size);
    bar.SetSegmentDirection(row.Direction);
    // Only the sign of the step between neighbouring centres matters. Widget y grows downwards, so
    // idUp gives -1 in y and idDown gives 1.
    const QPoint step = bar.SegmentRect(1).center() - bar.SegmentRect(0).center();
    EXPECT_EQ((step.x() > 0) - (step.x() < 0), row.Dx) << int(row.Direction);
    EXPECT_EQ((step.y() > 0) - (step.y() < 0), row.Dy) << int(row.Direction);
    // The last segment is the one that would stick out first if the count were too large for the
    // bar's length.
    EXPECT_TRUE(bar.rect().contains(bar.SegmentRect(bar.SegmentCount() - 1))) << int(row.Direction);
  }
}

TEST(LedBarRunningStrip, OneLitSegmentPerStepOfTheRunningBar) {
  // The running bar: 0..100, segments of 1 pixel with 1 pixel between them.
  TiLedBar bar;
  bar.resize(211, 35);
  bar.SetSegmentDirection(TiLedBar::idRight);
  bar.SetSegmentSize(1);
  bar.SetSegmentMargin(1);
  bar.SetBorderStyle(TiLedBar::ibsLowered);
  // The bar keeps its default range here. One hundredth of it rounds to one lit segment for any
  // count from 50 to 149.
  bar.SetPosition(1);
  EXPECT_EQ(bar.LitSegmentCount(), 1);
  EXPECT_EQ(bar.SegmentRect(0).width(), 1);
  EXPECT_EQ(bar.SegmentRect(1).left() - bar.SegmentRect(0).left(), 2);
  bar.SetPosition(99);
  const QImage image = Render(bar);
  EXPECT_EQ(QColor(image.pixel(bar.SegmentRect(0).center())), bar.SectionColor1());
  // At 99 the last segment stays dark: with 100 segments 99 are lit, and the highest lit index is
  // 98, which is SegmentCount() - 2.
  EXPECT_EQ(QColor(image.pixel(bar.SegmentRect(bar.SegmentCount() - 2).center())), bar.SectionColor3());
}

TEST_F(LedBarTest, MouseMoveReportsBarCoordinatesWithAndWithoutButton) {
  widget_tests::ShownWindow window;
  // A second bar, owned by the shown window; the fixture's own Bar has no part in this test.
  auto* bar = new TiLedBar(window.get());
  bar->setGeometry(226, 10, 15, 237);
  window.Show();
  QSignalSpy spy(bar, &TiLedBar::MouseMove);
  // No button is held for this move. Qt delivers such moves only to widgets with mouse tracking
  // on, so the first report depends on that.
  QTest::mouseMove(bar, QPoint(7, 100));
  QTest::mousePress(bar, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 40));
  QTest::mouseMove(bar, QPoint(4, 41));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(4, 41));
  // Two moves give two reports, so the press and the release add none. The assertion also protects
  // the indexing below.
  ASSERT_EQ(spy.count(), 2);
  // Arguments 1 and 2 are x and y within the bar. In window coordinates the first move would read
  // 233 and 110, as the bar sits at (226, 10).
  EXPECT_EQ(spy[0][1].toInt(), 7);
  EXPECT_EQ(spy[0][2].toInt(), 100);
  EXPECT_EQ(spy[1][1].toInt(), 4);
  EXPECT_EQ(spy[1][2].toInt(), 41);
  EXPECT_EQ(window->Presses, 0) << "a press on the bar reached the window under it";
}

}  // namespace
