// TiLabel and TiGradient: what their surfaces show.
#include "WidgetTestSupport.h"
#include "iGradient.h"
#include "iLabel.h"

namespace {

using widget_tests::Near;
using widget_tests::Render;

TEST(Label, FramedCaptionOnItsGround) {
  // The look of iLabel2 of the main window, with a short caption that leaves
  // its ends free.
  TiLabel label;
  label.resize(125, 15);
  label.SetCaption("Гц ");
  label.SetFontColor(QColor(0, 0, 0x80));
  label.SetBackGroundColor(QColor(0xC0, 0xC0, 0xC0));
  label.SetBorderStyle(TiLabel::ibsSingle);
  QFont font = label.font();
  font.setPixelSize(11);
  font.setBold(true);
  label.setFont(font);
  const QImage image = Render(label);
  EXPECT_EQ(QColor(image.pixel(0, 7)), QColor(Qt::black));
  // The bottom right corner of a 125 by 15 label, which shows that the frame closes on the far
  // sides too.
  EXPECT_EQ(QColor(image.pixel(124, 14)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(2, 7)), QColor(0xC0, 0xC0, 0xC0));
  // Antialiasing mixes the thin strokes with the ground, so the caption is counted with a
  // tolerance instead of by exact colour.
  EXPECT_GT(widget_tests::CountNear(image, QColor(0, 0, 0x80), 30), 30) << "navy caption";

  label.SetBorderStyle(TiLabel::ibsNone);
  EXPECT_EQ(QColor(Render(label).pixel(0, 7)), QColor(0xC0, 0xC0, 0xC0));
  label.SetCaption("");
  // With no caption nothing navy may remain, which proves that the count above came from the text
  // and not from the frame or the ground.
  EXPECT_EQ(widget_tests::CountNear(Render(label), QColor(0, 0, 0x80), 30), 0);
}

TEST(Gradient, RunsFromStartToStopInItsDirection) {
  // The about box's ground: 0xC08080 at the top to 0x400000 at the bottom.
  TiGradient gradient;
  gradient.resize(273, 153);
  // The hexadecimal values above carry blue in their high byte, while QColor takes red first:
  // 0xC08080 becomes 0x80, 0x80, 0xC0.
  const QColor start(0x80, 0x80, 0xC0), stop(0, 0, 0x40);
  gradient.SetColorStart(start);
  gradient.SetColorStop(stop);
  // Both points sit on opposite edges along a centre line of the 273 by 153 surface: 272 / 2 = 136
  // and 152 / 2 = 76.
  const struct {
    TiGradient::TDirection Direction;
    QPoint StartAt, StopAt;
  } rows[] = {{TiGradient::ifdTopBottom, {136, 0}, {136, 152}},
              {TiGradient::ifdBottomTop, {136, 152}, {136, 0}},
              {TiGradient::ifdLeftRight, {0, 76}, {272, 76}},
              {TiGradient::ifdRightLeft, {272, 76}, {0, 76}}};
  for (const auto& row : rows) {
    gradient.SetDirection(row.Direction);
    const QImage image = Render(gradient);
    EXPECT_TRUE(Near(QColor(image.pixel(row.StartAt)), start, 3)) << int(row.Direction);
    EXPECT_TRUE(Near(QColor(image.pixel(row.StopAt)), stop, 3)) << int(row.Direction);
    // Each row yields (136, 76). Halfway between the two colours lies 0x80 / 2 = 0x40 for red and
    // green and (0xC0 + 0x40) / 2 = 0x80 for blue.
    const QPoint middle = (row.StartAt + row.StopAt) / 2;
    EXPECT_TRUE(Near(QColor(image.pixel(middle)), QColor(0x40, 0x40, 0x80), 4)) << int(row.Direction);
  }
}

}  // namespace
