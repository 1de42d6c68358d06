#include "Buttons.h"

#include <QEvent>
#include <QMouseEvent>

#include "Controls.h"

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  UpdateStyle();
}

// A caption next to the picture, or the picture alone.
void TSpeedButton::UpdateStyle() {
  const Qt::ToolButtonStyle style = text().isEmpty() ? Qt::ToolButtonIconOnly
                                    : icon().isNull() ? Qt::ToolButtonTextOnly
                                                      : Qt::ToolButtonTextBesideIcon;
  if (toolButtonStyle() != style) setToolButtonStyle(style);
}

bool TSpeedButton::event(QEvent* event) {
  // It never has the focus, so no focus-out lifts it either.
  if (Controls::MouseTaken(event) && isDown()) setDown(false);
  const bool handled = QToolButton::event(event);
  if (event->type() == QEvent::Polish) UpdateStyle();
  return handled;
}

// Keyboard focus by tab; a left press takes it itself.
TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

bool TBitBtn::event(QEvent* event) {
  if (Controls::MouseTaken(event) && isDown()) setDown(false);
  return QPushButton::event(event);
}

void TBitBtn::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !Controls::TakeFocusForPress(this)) {
    event->accept();
    return;
  }
  QPushButton::mousePressEvent(event);
}
