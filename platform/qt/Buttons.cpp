#include "Buttons.h"

#include <QEvent>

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
  const bool handled = QToolButton::event(event);
  if (event->type() == QEvent::Polish) UpdateStyle();
  return handled;
}

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {}
