#include "iLedBar.h"

#include <QMouseEvent>
#include <QPainter>

TiLedBar::TiLedBar(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TiLedBar::SetPosition(double Value) {
  if (FRange.SetPosition(Value)) update();
}
void TiLedBar::SetPositionMin(double Value) { FRange.SetMin(Value); update(); }
void TiLedBar::SetPositionMax(double Value) { FRange.SetMax(Value); update(); }
void TiLedBar::SetSectionCount(int Value) { FSectionCount = Value; update(); }
void TiLedBar::SetSectionEnd1(double Value) { FSectionEnd1 = Value; update(); }
void TiLedBar::SetSectionEnd2(double Value) { FSectionEnd2 = Value; update(); }
void TiLedBar::SetSectionColor1(const QColor& Value) { FSectionColor[0] = Value; update(); }
void TiLedBar::SetSectionColor2(const QColor& Value) { FSectionColor[1] = Value; update(); }
void TiLedBar::SetSectionColor3(const QColor& Value) { FSectionColor[2] = Value; update(); }
void TiLedBar::SetBackGroundColor(const QColor& Value) { FBackGroundColor = Value; update(); }
void TiLedBar::SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; update(); }
void TiLedBar::SetSegmentDirection(TSegmentDirection Value) { FSegmentDirection = Value; update(); }
void TiLedBar::SetSegmentSize(int Value) { FSegmentSize = Value; update(); }
void TiLedBar::SetSegmentMargin(int Value) { FSegmentMargin = Value; update(); }

int TiLedBar::SegmentCount() const { return 0; }
int TiLedBar::LitSegmentCount() const { return 0; }
QColor TiLedBar::SegmentColor(int) const { return FSectionColor[0]; }
QSize TiLedBar::sizeHint() const { return {15, 200}; }
QRect TiLedBar::SegmentArea() const { return rect(); }
QRect TiLedBar::SegmentRect(int) const { return {}; }

void TiLedBar::paintEvent(QPaintEvent*) {}
void TiLedBar::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p = event->position().toPoint();
  emit MouseMove(event->modifiers(), p.x(), p.y());
}
void TiLedBar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TiLedBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
