/*
 * Turns a position on a scale into a row of lit and dim segments. SegmentArea gives the room,
 * SegmentCount how many segments fit it, and the lit count, colours and rectangles all build on
 * that count. Nothing is cached: painting works everything out from the present size and
 * properties, so a setter only stores its value and asks for a repaint. Pointer moves leave by the
 * MouseMove signal and change no state here.
 */
#include "iLedBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "iFrame.h"

namespace {
// How much of a section's colour an unlit segment shows over the ground.
constexpr double kUnlitGlow = 0.22;
}  // namespace

TiLedBar::TiLedBar(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt delivers moves only while a button is held, and MouseMove would miss the
  // rest.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoMousePropagation);
}

void TiLedBar::SetPosition(double Value) {
  // Repaints only when the clamped position moved: writing 120 to a 0..100 bar already at 100 does
  // nothing.
  if (FRange.SetPosition(Value)) update();
}
void TiLedBar::SetPositionMin(double Value) {
  // The result is ignored on purpose: a new end shifts the scale and the section colours even when
  // the position stays.
  FRange.SetMin(Value);
  update();
}
void TiLedBar::SetPositionMax(double Value) {
  FRange.SetMax(Value);
  update();
}
void TiLedBar::SetSectionCount(int Value) {
  FSectionCount = std::clamp(Value, 1, 3);
  update();
}
void TiLedBar::SetSectionEnd1(double Value) {
  FSectionEnd1 = Value;
  update();
}
void TiLedBar::SetSectionEnd2(double Value) {
  FSectionEnd2 = Value;
  update();
}
void TiLedBar::SetSectionColor1(const QColor& Value) {
  FSectionColor[0] = Value;
  update();
}
void TiLedBar::SetSectionColor2(const QColor& Value) {
  FSectionColor[1] = Value;
  update();
}
void TiLedBar::SetSectionColor3(const QColor& Value) {
  FSectionColor[2] = Value;
  update();
}
void TiLedBar::SetBackGroundColor(const QColor& Value) {
  FBackGroundColor = Value;
  update();
}
void TiLedBar::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  update();
}
void TiLedBar::SetSegmentDirection(TSegmentDirection Value) {
  FSegmentDirection = Value;
  update();
}
void TiLedBar::SetSegmentSize(int Value) {
  // A size of at least 1 and a margin of at least 0 keep the pitch that SegmentCount divides by
  // above zero.
  FSegmentSize = std::max(1, Value);
  update();
}
void TiLedBar::SetSegmentMargin(int Value) {
  FSegmentMargin = std::max(0, Value);
  update();
}

QSize TiLedBar::sizeHint() const { return Vertical() ? QSize(15, 200) : QSize(200, 15); }

// The scale

QRect TiLedBar::SegmentArea() const {
  const QRect inside = instruments::FrameInterior(rect(), static_cast<instruments::FrameKind>(FBorderStyle));
  const int m = FSegmentMargin;
  return inside.adjusted(m, m, -m, -m);
}

int TiLedBar::SegmentCount() const {
  const QRect area = SegmentArea();
  const int length = Vertical() ? area.height() : area.width();
  // Also catches the negative length left when the margins are larger than the bar.
  if (length < FSegmentSize) return 0;
  // The last segment needs no margin after it, so one margin is added before dividing. A length of
  // 198 with size 3 and margin 1 gives 199 / 4 = 49 segments, which cover 195 pixels.
  return (length + FSegmentMargin) / (FSegmentSize + FSegmentMargin);
}

int TiLedBar::LitSegmentCount() const {
  // A segment is lit when the position has reached the middle of its share
  // of the scale.
  const int count = SegmentCount();
  // With 10 segments a fraction of 0.25 gives floor(3.0) = 3 lit, and 0.24 gives floor(2.9) = 2.
  const double lit = std::floor(FRange.Fraction() * count + 0.5);
  return static_cast<int>(std::clamp(lit, 0.0, double(count)));
}

QColor TiLedBar::SegmentColor(int Index) const {
  // At least 1, so that a bar too short for any segment does not divide by zero.
  const int count = std::max(1, SegmentCount());
  // The value at the segment's middle picks its section. With 50 segments over 0..100, segment 24
  // stands for 49 and segment 25 for 51, so an end at 50 falls between them.
  const double value = FRange.Min + (Index + 0.5) / count * FRange.Span();
  if (FSectionCount >= 2 && value > FSectionEnd1) {
    if (FSectionCount >= 3 && value > FSectionEnd2) return FSectionColor[2];
    return FSectionColor[1];
  }
  return FSectionColor[0];
}

QRect TiLedBar::SegmentRect(int Index) const {
  const QRect area = SegmentArea();
  const int pitch = FSegmentSize + FSegmentMargin;
  const int count = SegmentCount();
  const int length = Vertical() ? area.height() : area.width();
  // The run of segments is centred; what does not fill a whole pitch is split
  // between both ends.
  const int slack = (length - (count * pitch - FSegmentMargin)) / 2;
  // For a length of 198 and 49 segments of pitch 4 the slack is 3 / 2 = 1, so segment 2 starts 9
  // pixels from the origin; the odd pixel stays at the far end.
  const int offset = slack + Index * pitch;
  switch (FSegmentDirection) {
    // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 197, offset 1 and size
    // 3, segment 0 starts at row 194 and fills 194 to 196.
    case idUp: return {area.left(), area.bottom() + 1 - offset - FSegmentSize, area.width(), FSegmentSize};
    case idDown: return {area.left(), area.top() + offset, area.width(), FSegmentSize};
    case idRight: return {area.left() + offset, area.top(), FSegmentSize, area.height()};
    case idLeft: return {area.right() + 1 - offset - FSegmentSize, area.top(), FSegmentSize, area.height()};
  }
  return {};
}

// Painting

void TiLedBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = instruments::DrawFrame(painter, rect(), static_cast<instruments::FrameKind>(FBorderStyle));
  painter.fillRect(inside, FBackGroundColor);
  const int count = SegmentCount();
  const int lit = LitSegmentCount();
  for (int i = 0; i < count; ++i) {
    const QColor on = SegmentColor(i);
    painter.fillRect(SegmentRect(i), i < lit ? on : instruments::Blend(FBackGroundColor, on, kUnlitGlow));
  }
}

// Mouse

void TiLedBar::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p = event->position().toPoint();
  emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TiLedBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TiLedBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
