/*
 * Fills the whole widget with a linear gradient built afresh at every paint from two stored
 * colours and a direction, whose setters just store and ask for a repaint.
 */
#include "iGradient.h"

#include <QLinearGradient>
#include <QPainter>

TiGradient::TiGradient(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoMousePropagation); }

void TiGradient::SetColorStart(const QColor& Value) {
  FColorStart = Value;
  update();
}
void TiGradient::SetColorStop(const QColor& Value) {
  FColorStop = Value;
  update();
}
void TiGradient::SetDirection(TDirection Value) {
  FDirection = Value;
  update();
}

void TiGradient::paintEvent(QPaintEvent*) {
  const QRectF r = rect();
  QPointF from = r.topLeft(), to = r.bottomLeft();
  // The direction moves only the end points; ColorStart stays at from, so ifdRightLeft runs from
  // the top right to the top left.
  switch (FDirection) {
    case ifdTopBottom: break;
    case ifdBottomTop: std::swap(from, to); break;
    case ifdLeftRight: to = r.topRight(); break;
    case ifdRightLeft: from = r.topRight(); to = r.topLeft(); break;
  }
  QLinearGradient gradient(from, to);
  gradient.setColorAt(0.0, FColorStart);
  gradient.setColorAt(1.0, FColorStop);
  QPainter(this).fillRect(rect(), gradient);
}
