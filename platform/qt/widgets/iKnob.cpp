#include "iKnob.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

struct TiKnob::Geometry {};

TiKnob::TiKnob(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void TiKnob::SetPosition(double Value) {
  if (FRange.SetPosition(Value)) update();
}
void TiKnob::SetPositionMin(double Value) {
  FRange.SetMin(Value);
  update();
}
void TiKnob::SetPositionMax(double Value) {
  FRange.SetMax(Value);
  update();
}
void TiKnob::SetIndicatorStyle(TIndicatorStyle Value) { FIndicatorStyle = Value; update(); }
void TiKnob::SetIndicatorSize(int Value) { FIndicatorSize = Value; update(); }
void TiKnob::SetIndicatorActiveColor(const QColor& Value) { FIndicatorActiveColor = Value; update(); }
void TiKnob::SetIndicatorInactiveColor(const QColor& Value) { FIndicatorInactiveColor = Value; update(); }
void TiKnob::SetTickMajorCount(int Value) { FTickMajorCount = Value; update(); }
void TiKnob::SetTickMajorColor(const QColor& Value) { FTickMajorColor = Value; update(); }
void TiKnob::SetTickMinorCount(int Value) { FTickMinorCount = Value; update(); }
void TiKnob::SetTickMinorColor(const QColor& Value) { FTickMinorColor = Value; update(); }

bool TiKnob::Active() const { return hasFocus() || FDragging; }
QSize TiKnob::sizeHint() const { return {120, 120}; }

void TiKnob::MoveByUser(double NewPosition) {
  if (FRange.SetPosition(NewPosition)) {
    update();
    emit PositionChangeUser();
  }
}
double TiKnob::StepInUnits(double PercentOfRange) const { return PercentOfRange * FRange.Span() / 100.0; }
double TiKnob::PointerAngle(const QPointF&) const { return 0.0; }

void TiKnob::paintEvent(QPaintEvent*) {}
void TiKnob::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TiKnob::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TiKnob::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TiKnob::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void TiKnob::wheelEvent(QWheelEvent* event) { event->accept(); }
void TiKnob::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void TiKnob::focusInEvent(QFocusEvent* event) { QWidget::focusInEvent(event); update(); }
void TiKnob::focusOutEvent(QFocusEvent* event) { QWidget::focusOutEvent(event); update(); }
