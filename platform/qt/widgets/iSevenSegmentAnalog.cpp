#include "iSevenSegmentAnalog.h"

#include <QMouseEvent>
#include <QPainter>

TiSevenSegmentAnalog::TiSevenSegmentAnalog(QWidget* parent) : QWidget(parent) {}

void TiSevenSegmentAnalog::SetValue(double Value) { FValue = Value; update(); }
void TiSevenSegmentAnalog::SetDigitCount(int Value) { FDigitCount = Value; update(); }
void TiSevenSegmentAnalog::SetPrecision(int Value) { FPrecision = Value; update(); }
void TiSevenSegmentAnalog::SetShowSign(bool Value) { FShowSign = Value; update(); }
void TiSevenSegmentAnalog::SetSegmentColor(const QColor& Value) { FSegmentColor = Value; update(); }
void TiSevenSegmentAnalog::SetBackGroundColor(const QColor& Value) { FBackGroundColor = Value; update(); }
void TiSevenSegmentAnalog::SetDigitSpacing(int Value) { FDigitSpacing = Value; update(); }
void TiSevenSegmentAnalog::SetSegmentSize(int Value) { FSegmentSize = Value; update(); }
void TiSevenSegmentAnalog::SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; update(); }

QString TiSevenSegmentAnalog::DisplayText() const { return {}; }
QSize TiSevenSegmentAnalog::sizeHint() const { return {120, 40}; }

void TiSevenSegmentAnalog::paintEvent(QPaintEvent*) {}
void TiSevenSegmentAnalog::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TiSevenSegmentAnalog::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
