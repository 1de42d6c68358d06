#include "iGradient.h"

#include <QMouseEvent>
#include <QPainter>

TiGradient::TiGradient(QWidget* parent) : QWidget(parent) {}

void TiGradient::SetColorStart(const QColor& Value) { FColorStart = Value; update(); }
void TiGradient::SetColorStop(const QColor& Value) { FColorStop = Value; update(); }
void TiGradient::SetDirection(TDirection Value) { FDirection = Value; update(); }

void TiGradient::paintEvent(QPaintEvent*) {}
void TiGradient::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TiGradient::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
