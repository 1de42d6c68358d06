/*
 * Draws a push button and drives it by pointer and keys. Entering and leaving set a highlight
 * level between 0 and 1, either at once or through a timed fade, and each change asks for a
 * repaint. Painting reads that level together with the base class's down state: first the face,
 * then glyph and caption, then the focus frame. One measuring routine serves both the size hint
 * and the painting, so the two agree on spacing. Clicks come from QAbstractButton, which this code
 * feeds with presses only after the focus has been dealt with.
 */
#include "LbButton.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QVariantAnimation>
#include <algorithm>

#include "Controls.h"
#include "iFrame.h"

namespace {
constexpr int kGlyphSpacing = 4;
constexpr double kCornerRadius = 4.0;
}  // namespace

TLbButton::TLbButton(QWidget* parent) : QAbstractButton(parent), FHotTrackFont(font()) {
  // Keyboard focus by tab; a mouse press takes it itself, and only for the
  // left button.
  setFocusPolicy(Qt::TabFocus);
  // A mouse event the button leaves ignored stops here instead of going on to the parent widget.
  setAttribute(Qt::WA_NoMousePropagation);
  FDecease = new QVariantAnimation(this);
  FDecease->setDuration(DeceaseMs);
  // A double, like the start value SetHot gives: the animation interpolates between two values of
  // the same type.
  FDecease->setEndValue(0.0);
  connect(FDecease, &QVariantAnimation::valueChanged, this, [this](const QVariant& Value) {
    FHotLevel = Value.toDouble();
    update();
  });
}

TLbButton::~TLbButton() = default;

void TLbButton::SetColor(const QColor& Value) {
  FColor = Value;
  update();
}
void TLbButton::SetColorWhenDown(const QColor& Value) {
  FColorWhenDown = Value;
  update();
}
void TLbButton::SetHotTrackColor(const QColor& Value) {
  FHotTrackColor = Value;
  update();
}
void TLbButton::SetLightColor(const QColor& Value) {
  FLightColor = Value;
  update();
}
void TLbButton::SetShadowColor(const QColor& Value) {
  FShadowColor = Value;
  update();
}
void TLbButton::SetFontColor(const QColor& Value) {
  FFontColor = Value;
  update();
}
void TLbButton::SetFlat(bool Value) {
  FFlat = Value;
  update();
}
void TLbButton::SetStyle(TLbButtonStyle Value) {
  FStyle = Value;
  update();
}
void TLbButton::SetLayout(TLbButtonLayout Value) {
  FLayout = Value;
  update();
}
void TLbButton::SetGlyph(const QPixmap& Value) {
  FGlyph = Value;
  // The glyph counts in sizeHint, so the layout around the button has to ask for it again.
  updateGeometry();
  update();
}
void TLbButton::SetHotTrackFont(const QFont& Value) {
  FHotTrackFont = Value;
  update();
}

// Disabled wins over pressed and hot. At level 0.5 the default colours give a face about midway
// between 0xF0F0F0 and 0xE0E8FF.
QColor TLbButton::FaceColor() const {
  if (isEnabled() && isDown()) return FColorWhenDown;
  if (!isEnabled()) return FColor;
  return instruments::Blend(FColor, FHotTrackColor, FHotLevel);
}

// Measures caption and glyph as one block; the gap counts only when both are there. A 40x14
// caption with a 16x16 glyph beside it makes 60x16, and with the glyph above or below it 40x34.
TLbButton::ContentLayout TLbButton::LayOut(const QFont& CaptionFont, QSize Glyph) const {
  const QFontMetrics metrics(CaptionFont);
  ContentLayout layout;
  layout.Text = text().isEmpty() ? QSize(0, 0) : QSize(metrics.horizontalAdvance(text()), metrics.height());
  layout.Glyph = Glyph;
  layout.Spacing = (Glyph.isEmpty() || layout.Text.isEmpty()) ? 0 : kGlyphSpacing;
  const bool beside = FLayout != blGlyphTop && FLayout != blGlyphBottom;
  layout.Whole = beside ? QSize(layout.Text.width() + layout.Spacing + Glyph.width(), std::max(layout.Text.height(), Glyph.height()))
                        : QSize(std::max(layout.Text.width(), Glyph.width()), layout.Text.height() + layout.Spacing + Glyph.height());
  return layout;
}

// Uses the normal font, so hovering never changes the hint. The margins exceed the 4 and 3 pixels
// that paintEvent takes off each side: a 60x16 block asks for 76x26.
QSize TLbButton::sizeHint() const {
  const QSize glyph = FGlyph.isNull() ? QSize(0, 0) : FGlyph.deviceIndependentSize().toSize();
  return LayOut(font(), glyph).Whole + QSize(16, 10);
}

// Hot tracking

void TLbButton::SetHot(bool Hot) {
  FHot = Hot && isEnabled();
  // Becoming hot is immediate; so is cooling without SlowDecease or when there is nothing left to
  // fade. The animation is stopped first, or its next step would overwrite the level set here.
  if (FHot || !FSlowDecease || FHotLevel == 0.0) {
    FDecease->stop();
    FHotLevel = FHot ? 1.0 : 0.0;
    update();
    return;
  }
  // The highlight dies away slowly from where it stands.
  FDecease->stop();
  FDecease->setStartValue(FHotLevel);
  FDecease->start();
}

void TLbButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  SetHot(true);
}

void TLbButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  SetHot(false);
}

void TLbButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  // A disabled button drops highlight and press at once, even in the middle of a fade.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    FDecease->stop();
    FHot = false;
    FHotLevel = 0.0;
    setDown(false);
  }
}

// Mouse and keys

bool TLbButton::event(QEvent* event) {
  // Lifting the button through setDown emits no click, and a release that follows finds it up and
  // does not click either.
  if (Controls::MouseTaken(event) && isDown()) setDown(false);
  return QAbstractButton::event(event);
}

void TLbButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // Comes before the base class puts the button down: when the focus is not granted, the press
  // ends here and no click can follow.
  if (!Controls::TakeFocusForPress(this)) return;
  QAbstractButton::mousePressEvent(event);
  event->accept();
}

// Qt reports the second press of a quick pair as a double click; taken as a press, it gives a
// second click.
void TLbButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TLbButton::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractButton::mouseReleaseEvent(event);
  event->accept();
}

void TLbButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Repeats of a held key are swallowed. Accepting the key also keeps Enter from reaching a
    // dialog, which would press its default button.
    if (!event->isAutoRepeat()) setDown(true);
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void TLbButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    // An Enter that was pressed elsewhere and only released here finds the button up and does
    // nothing.
    if (!event->isAutoRepeat() && isDown()) {
      setDown(false);
      click();
    }
    return;
  }
  QAbstractButton::keyReleaseEvent(event);
}

// Painting

void TLbButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect face = rect();
  PaintFace(painter, face);
  const int shift = (isDown() && isEnabled()) ? 1 : 0;
  // All four edges move by the same pixel, so pressed content shifts down and right without
  // changing size.
  PaintContent(painter, face.adjusted(4 + shift, 3 + shift, -4 + shift, -3 + shift));
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = face.adjusted(3, 3, -3, -3);
    option.backgroundColor = FaceColor();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void TLbButton::PaintFace(QPainter& Painter, const QRect& Face) const {
  const QColor body = FaceColor();
  const bool down = isDown() && isEnabled();
  // A flat button keeps its bevel until the fade has reached 0, not just until the pointer leaves.
  const bool bevel = !FFlat || down || FHotLevel > 0.0;
  // Half a pixel in, a pen one pixel wide covers whole pixels and stays inside the face.
  const QRectF r = QRectF(Face).adjusted(0.5, 0.5, -0.5, -0.5);
  if (FStyle == bsModern) {
    // A rounded face with a soft sheen, lit from the top unless pressed.
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    const QColor lit = instruments::Blend(body, FLightColor, 0.55);
    sheen.setColorAt(0.0, down ? body : lit);
    sheen.setColorAt(0.5, body);
    // Pressing turns the light round: the upper half stays plain and the lower half brightens
    // towards the bottom.
    sheen.setColorAt(1.0, down ? lit : body.darker(108));
    QPainterPath path;
    path.addRoundedRect(r, kCornerRadius, kCornerRadius);
    Painter.fillPath(path, sheen);
    const QColor edge = bevel ? FShadowColor : instruments::Blend(body, FShadowColor, 0.35);
    Painter.setPen(QPen(edge, 1.0));
    Painter.drawPath(path);
    if (bevel) {
      Painter.setPen(QPen(down ? FShadowColor : FLightColor, 1.0));
      QPainterPath inner;
      // One pixel further in with a radius one smaller, so both outlines share the centres of
      // their corners.
      inner.addRoundedRect(r.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
      Painter.drawPath(inner);
    }
    return;
  }
  Painter.save();
  // Straight edges need whole pixels; the restore below gives the content its antialiasing back.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.fillRect(Face, body);
  if (bevel) {
    const QColor topLeft = down ? FShadowColor : FLightColor;
    const QColor bottomRight = down ? FLightColor : FShadowColor;
    Painter.setPen(topLeft);
    Painter.drawLine(Face.topLeft(), Face.topRight());
    Painter.drawLine(Face.topLeft(), Face.bottomLeft());
    // Drawn second, so this colour takes the two corners both pairs of lines share.
    Painter.setPen(bottomRight);
    Painter.drawLine(Face.bottomLeft(), Face.bottomRight());
    Painter.drawLine(Face.topRight(), Face.bottomRight());
  }
  Painter.restore();
}

void TLbButton::PaintContent(QPainter& Painter, const QRect& Area) const {
  // The font follows the pointer at once, while the colour may still be fading.
  const QFont captionFont = FHot ? FHotTrackFont : font();
  QPixmap glyph = FGlyph;
  if (!glyph.isNull() && !isEnabled()) {
    QStyleOption option;
    option.initFrom(this);
    glyph = style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
  }
  const ContentLayout layout = LayOut(captionFont, glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize());
  const QSize content = layout.Whole, textSize = layout.Text, glyphSize = layout.Glyph;
  const int spacing = layout.Spacing;
  // Centres the block: 60x16 in the 68x20 area of a 76x26 button starts at 8,5.
  const QPoint origin(Area.left() + (Area.width() - content.width()) / 2, Area.top() + (Area.height() - content.height()) / 2);
  QRect glyphRect, textRect;
  switch (FLayout) {
    case blGlyphRight:
      textRect = QRect(origin.x(), origin.y(), textSize.width(), content.height());
      glyphRect = QRect(textRect.right() + 1 + spacing, origin.y() + (content.height() - glyphSize.height()) / 2, glyphSize.width(), glyphSize.height());
      break;
    case blGlyphTop:
      glyphRect = QRect(origin.x() + (content.width() - glyphSize.width()) / 2, origin.y(), glyphSize.width(), glyphSize.height());
      textRect = QRect(origin.x(), glyphRect.bottom() + 1 + spacing, content.width(), textSize.height());
      break;
    case blGlyphBottom:
      textRect = QRect(origin.x(), origin.y(), content.width(), textSize.height());
      glyphRect = QRect(origin.x() + (content.width() - glyphSize.width()) / 2, textRect.bottom() + 1 + spacing, glyphSize.width(), glyphSize.height());
      break;
    case blGlyphLeft:
    default:
      glyphRect = QRect(origin.x(), origin.y() + (content.height() - glyphSize.height()) / 2, glyphSize.width(), glyphSize.height());
      // QRect::right() is the last column inside, hence the 1: a 16 wide glyph at 8 ends at 23 and
      // the caption starts at 28. Without a glyph the width and gap are 0 and the caption starts
      // at the origin.
      textRect = QRect(glyphRect.right() + 1 + spacing, origin.y(), textSize.width(), content.height());
      break;
  }
  if (!glyph.isNull()) Painter.drawPixmap(glyphRect, glyph);
  if (!text().isEmpty()) {
    Painter.setFont(captionFont);
    Painter.setPen(isEnabled() ? FFontColor : instruments::Blend(FaceColor(), FShadowColor, 0.8));
    Painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
  }
}
