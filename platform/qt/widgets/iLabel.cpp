/*
 * Holds the caption, colours and border style of a framed text widget and repaints after each
 * write. Painting goes from the outside in: the frame first, then the ground and the text within
 * the rectangle DrawFrame returns.
 */
#include "iLabel.h"

#include <QPainter>

#include "iFrame.h"

TiLabel::TiLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoMousePropagation); }

void TiLabel::SetCaption(const QString& Value) {
  FCaption = Value;
  update();
}
void TiLabel::SetFontColor(const QColor& Value) {
  FFontColor = Value;
  update();
}
void TiLabel::SetBackGroundColor(const QColor& Value) {
  FBackGroundColor = Value;
  update();
}
void TiLabel::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  update();
}

QSize TiLabel::sizeHint() const {
  // Text size plus 8 pixels across and 4 down, so a caption 50 wide in a font 16 high asks for 58
  // by 20.
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(FCaption) + 8, metrics.height() + 4};
}

void TiLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = instruments::DrawFrame(painter, rect(), static_cast<instruments::FrameKind>(FBorderStyle));
  painter.fillRect(inside, FBackGroundColor);
  painter.setPen(FFontColor);
  painter.setFont(font());
  painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
}
