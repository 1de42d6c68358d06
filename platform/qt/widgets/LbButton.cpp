#include "LbButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

TLbButton::TLbButton(QWidget* parent) : QAbstractButton(parent), FHotTrackFont(font()) {}
TLbButton::~TLbButton() = default;

void TLbButton::SetColor(const QColor& Value) { FColor = Value; update(); }
void TLbButton::SetColorWhenDown(const QColor& Value) { FColorWhenDown = Value; update(); }
void TLbButton::SetHotTrackColor(const QColor& Value) { FHotTrackColor = Value; update(); }
void TLbButton::SetLightColor(const QColor& Value) { FLightColor = Value; update(); }
void TLbButton::SetShadowColor(const QColor& Value) { FShadowColor = Value; update(); }
void TLbButton::SetFontColor(const QColor& Value) { FFontColor = Value; update(); }
void TLbButton::SetFlat(bool Value) { FFlat = Value; update(); }
void TLbButton::SetStyle(TLbButtonStyle Value) { FStyle = Value; update(); }
void TLbButton::SetLayout(TLbButtonLayout Value) { FLayout = Value; update(); }
void TLbButton::SetGlyph(const QPixmap& Value) { FGlyph = Value; update(); }
void TLbButton::SetHotTrackFont(const QFont& Value) { FHotTrackFont = Value; update(); }

QColor TLbButton::FaceColor() const { return FColor; }
QSize TLbButton::sizeHint() const { return {100, 30}; }

void TLbButton::paintEvent(QPaintEvent*) {}
void TLbButton::mousePressEvent(QMouseEvent* event) { QAbstractButton::mousePressEvent(event); }
void TLbButton::mouseReleaseEvent(QMouseEvent* event) { QAbstractButton::mouseReleaseEvent(event); }
void TLbButton::mouseDoubleClickEvent(QMouseEvent* event) { QAbstractButton::mouseDoubleClickEvent(event); }
void TLbButton::keyPressEvent(QKeyEvent* event) { QAbstractButton::keyPressEvent(event); }
void TLbButton::keyReleaseEvent(QKeyEvent* event) { QAbstractButton::keyReleaseEvent(event); }
void TLbButton::enterEvent(QEnterEvent* event) { QAbstractButton::enterEvent(event); }
void TLbButton::leaveEvent(QEvent* event) { QAbstractButton::leaveEvent(event); }
void TLbButton::changeEvent(QEvent* event) { QAbstractButton::changeEvent(event); }
void TLbButton::SetHot(bool Hot) { FHot = Hot; }
void TLbButton::PaintFace(QPainter&, const QRect&) const {}
void TLbButton::PaintContent(QPainter&, const QRect&) const {}
