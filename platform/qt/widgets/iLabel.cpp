#include "iLabel.h"

#include <QMouseEvent>
#include <QPainter>

TiLabel::TiLabel(QWidget* parent) : QWidget(parent) {}

void TiLabel::SetCaption(const QString& Value) { FCaption = Value; update(); }
void TiLabel::SetFontColor(const QColor& Value) { FFontColor = Value; update(); }
void TiLabel::SetBackGroundColor(const QColor& Value) { FBackGroundColor = Value; update(); }
void TiLabel::SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; update(); }
QSize TiLabel::sizeHint() const { return {120, 16}; }

void TiLabel::paintEvent(QPaintEvent*) {}
void TiLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TiLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
