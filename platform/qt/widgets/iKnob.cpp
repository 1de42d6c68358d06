#include "iKnob.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Controls.h"

namespace {

// The scale runs clockwise from lower left (225 degrees) to lower right
// (-45 degrees), leaving the bottom quarter open.
constexpr double kStartAngle = 225.0;
constexpr double kSweep = 270.0;
// One wheel notch, in the eighths of a degree that Qt reports.
constexpr int kNotch = 120;
// Radii as shares of the scale's outer radius.
constexpr double kCapShare = 0.72;
// Both lie outside kCapShare, so the ticks clear the cap; minor ticks start further out and are
// therefore shorter.
constexpr double kMajorInner = 0.82;
constexpr double kMinorInner = 0.90;
// Pointer moves this close to the centre give no usable angle.
constexpr double kDeadRadius = 3.0;

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

// Fraction 0 gives 225 degrees, 0.5 gives 90 (straight up) and 1 gives -45.
double AngleOf(double Fraction) { return kStartAngle - kSweep * Fraction; }

QPointF OnCircle(const QPointF& Centre, double Radius, double Degrees) {
  const double a = Radians(Degrees);
  // Widget y grows downwards, so the sine is subtracted to keep angles counter-clockwise.
  return {Centre.x() + Radius * std::cos(a), Centre.y() - Radius * std::sin(a)};
}

}  // namespace

struct TiKnob::Geometry {
  QPointF Centre;
  double Radius = 0.0;  // outer end of the ticks
  double CapRadius = 0.0;
};

TiKnob::TiKnob(QWidget* parent) : QWidget(parent) {
  // Keyboard focus by tab; a press takes it itself (mousePressEvent).
  setFocusPolicy(Qt::TabFocus);
  // A press on the knob belongs to the knob, never to what lies under it.
  setAttribute(Qt::WA_NoMousePropagation);
}

void TiKnob::SetPosition(double Value) {
  if (FRange.SetPosition(Value)) update();
}
void TiKnob::SetPositionMin(double Value) {
  // Repaints even if Position stays the same, since it now lies at another fraction of the scale.
  FRange.SetMin(Value);
  update();
}
void TiKnob::SetPositionMax(double Value) {
  FRange.SetMax(Value);
  update();
}
void TiKnob::SetIndicatorStyle(TIndicatorStyle Value) {
  FIndicatorStyle = Value;
  update();
}
void TiKnob::SetIndicatorSize(int Value) {
  FIndicatorSize = Value;
  update();
}
void TiKnob::SetIndicatorActiveColor(const QColor& Value) {
  FIndicatorActiveColor = Value;
  update();
}
void TiKnob::SetIndicatorInactiveColor(const QColor& Value) {
  FIndicatorInactiveColor = Value;
  update();
}
void TiKnob::SetTickMajorCount(int Value) {
  FTickMajorCount = Value;
  update();
}
void TiKnob::SetTickMajorColor(const QColor& Value) {
  FTickMajorColor = Value;
  update();
}
void TiKnob::SetTickMinorCount(int Value) {
  FTickMinorCount = Value;
  update();
}
void TiKnob::SetTickMinorColor(const QColor& Value) {
  FTickMinorColor = Value;
  update();
}

bool TiKnob::Active() const { return hasFocus() || FDragging; }
QPointF TiKnob::Centre() const { return Layout().Centre; }
double TiKnob::CapRadius() const { return Layout().CapRadius; }

QSize TiKnob::sizeHint() const { return {120, 110}; }

// Behaviour

void TiKnob::MoveByUser(double NewPosition) {
  // The change is stored before the signal goes out, so a slot that reads Position gets the new
  // value. If nothing changed, there is neither repaint nor signal.
  if (FRange.SetPosition(NewPosition)) {
    update();
    emit PositionChangeUser();
  }
}

double TiKnob::StepInUnits(double PercentOfRange) const { return PercentOfRange * FRange.Span() / 100.0; }

double TiKnob::PointerAngle(const QPointF& Point) const {
  const QPointF d = Point - Centre();
  // The result lies in -180..180 and jumps between the two ends at nine o'clock; mouseMoveEvent
  // evens that out.
  return std::atan2(-d.y(), d.x()) * 180.0 / std::numbers::pi;
}

bool TiKnob::event(QEvent* event) {
  if (Controls::MouseTaken(event) && FDragging) {
    FDragging = false;
    update();
  }
  return QWidget::event(event);
}

void TiKnob::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Any button focuses the knob, as a click would give it the focus.
  if (!Controls::TakeFocusForPress(this)) return;
  if (event->button() != Qt::LeftButton) return;
  FDragging = true;
  FDragAngle = PointerAngle(event->position());
  update();
}

// Qt reports the second press of a quick pair as a double click; it must start a drag too.
void TiKnob::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TiKnob::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!FDragging) return;
  const QPointF d = event->position() - Centre();
  // FDragAngle is kept here, so the first move outside the dead zone is measured from the last
  // usable angle.
  if (std::hypot(d.x(), d.y()) < kDeadRadius) return;
  const double angle = PointerAngle(event->position());
  double turn = angle - FDragAngle;  // counter-clockwise, degrees
  // Takes the shorter way round: from 170 to -170 degrees the difference is -340, which becomes 20
  // counter-clockwise.
  if (turn > 180.0) turn -= 360.0;
  if (turn <= -180.0) turn += 360.0;
  FDragAngle = angle;
  if (turn == 0.0) return;
  // Clockwise turns the value up, as on an instrument.
  MoveByUser(FRange.Position - turn / kSweep * FRange.Span());
}

void TiKnob::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FDragging) return;
  FDragging = false;
  update();
}

void TiKnob::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint delta = event->angleDelta();
  FWheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
  // Division truncates towards zero, so both directions behave alike: a total of 150 gives one
  // notch and keeps 30, -150 gives minus one and keeps -30.
  const int notches = FWheelRemainder / kNotch;
  if (notches == 0) return;
  FWheelRemainder -= notches * kNotch;
  MoveByUser(FRange.Position + notches * StepInUnits(FMouseWheelStepSize));
}

void TiKnob::keyPressEvent(QKeyEvent* event) {
  double step = 0.0;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: step = StepInUnits(FKeyArrowStepSize); break;
    case Qt::Key_Down:
    case Qt::Key_Left: step = -StepInUnits(FKeyArrowStepSize); break;
    case Qt::Key_PageUp: step = StepInUnits(FKeyPageStepSize); break;
    case Qt::Key_PageDown: step = -StepInUnits(FKeyPageStepSize); break;
    // Unused keys go to the base class, which lets them reach the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  MoveByUser(FRange.Position + step);
}

void TiKnob::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TiKnob::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Without the focus the drag is over: further moves do nothing until a new press.
  FDragging = false;
  update();
}

// Painting

TiKnob::Geometry TiKnob::Layout() const {
  // The open bottom quarter lets the dial sit low: below the centre only the
  // cap reaches out, so the height holds one radius plus one cap radius.
  const double margin = 2.0;
  const double byWidth = (width() - 2 * margin) / 2.0;
  const double byHeight = (height() - 2 * margin) / (1.0 + kCapShare);
  Geometry g;
  // At 120 by 110 the width allows 58 and the height about 61.6, so the radius is 58 and the
  // centre sits near (60, 63.1). The floor of 1 keeps the radius positive in a tiny widget.
  g.Radius = std::max(1.0, std::min(byWidth, byHeight));
  g.CapRadius = g.Radius * kCapShare;
  const double used = g.Radius * (1.0 + kCapShare);
  g.Centre = QPointF(width() / 2.0, (height() - used) / 2.0 + g.Radius);
  return g;
}

void TiKnob::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Geometry g = Layout();
  PaintScale(painter, g);
  PaintCap(painter, g);
  // The indicator lies on the cap, so it has to be painted after it.
  PaintIndicator(painter, g);
}

void TiKnob::PaintScale(QPainter& Painter, const Geometry& G) const {
  auto tick = [&](double Fraction, double Inner, const QColor& Color, double Width) {
    const double a = AngleOf(Fraction);
    Painter.setPen(QPen(Color, Width, Qt::SolidLine, Qt::FlatCap));
    Painter.drawLine(OnCircle(G.Centre, G.Radius * Inner, a), OnCircle(G.Centre, G.Radius, a));
  };
  const double majorWidth = std::max(2.0, G.Radius / 40.0);
  const int majors = FTickMajorCount;
  if (majors >= 2) {
    const int intervals = majors - 1;
    const int minors = std::max(0, FTickMinorCount);
    // With 6 major and 4 minor ticks there are 5 intervals, and the first one gets minor ticks at
    // 0.04, 0.08, 0.12 and 0.16 before the major at 0.2.
    for (int i = 0; i < intervals; ++i)
      for (int j = 1; j <= minors; ++j)
        tick((i + j / double(minors + 1)) / intervals, kMinorInner, FTickMinorColor, 1.0);
    for (int i = 0; i < majors; ++i) tick(double(i) / intervals, kMajorInner, FTickMajorColor, majorWidth);
  } else if (majors == 1) {
    // A single major tick has no interval to divide by, so it goes to the minimum, without minor
    // ticks.
    tick(0.0, kMajorInner, FTickMajorColor, majorWidth);
  }
}

void TiKnob::PaintCap(QPainter& Painter, const Geometry& G) const {
  const double r = G.CapRadius;
  const QPointF c = G.Centre;
  Painter.setPen(Qt::NoPen);
  // Shadow on the panel, light from the upper left.
  const double drop = std::max(1.5, r / 25.0);
  Painter.setBrush(QColor(0, 0, 0, 70));
  Painter.drawEllipse(c + QPointF(drop, drop * 1.5), r, r);
  // Outer skirt: a metal ring lit from the upper left.
  QRadialGradient skirt(c - QPointF(r * 0.45, r * 0.45), r * 1.7);
  // The far rim is about 1.64 r from the gradient's centre, inside its radius of 1.7 r, so the
  // shading runs across the whole ring.
  skirt.setColorAt(0.0, QColor(0xFA, 0xFA, 0xFA));
  skirt.setColorAt(0.6, QColor(0xA8, 0xA8, 0xA8));
  skirt.setColorAt(1.0, QColor(0x50, 0x50, 0x50));
  Painter.setBrush(skirt);
  Painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
  Painter.drawEllipse(c, r, r);
  // Top face, shaded the other way so it reads as raised above the skirt.
  const double face = r * 0.80;
  QRadialGradient top(c + QPointF(face * 0.3, face * 0.35), face * 1.6);
  top.setColorAt(0.0, QColor(0xB4, 0xB4, 0xB4));
  top.setColorAt(1.0, QColor(0xF2, 0xF2, 0xF2));
  Painter.setBrush(top);
  Painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.0));
  Painter.drawEllipse(c, face, face);
}

void TiKnob::PaintIndicator(QPainter& Painter, const Geometry& G) const {
  const QColor color = Active() ? FIndicatorActiveColor : FIndicatorInactiveColor;
  // The clamp keeps the indicator on the scale and out of the open bottom quarter.
  const double a = AngleOf(std::clamp(FRange.Fraction(), 0.0, 1.0));
  const double r = G.CapRadius;
  if (FIndicatorStyle == iisTriangle) {
    // A wedge on the skirt pointing out at the scale.
    const double size = std::max(1, FIndicatorSize);
    // The wedge is as long as it is wide, twice size: 10 pixels each way for size 5. Its tip stays
    // one pixel inside the rim.
    const QPointF tip = OnCircle(G.Centre, r - 1.0, a);
    const QPointF base = OnCircle(G.Centre, r - 1.0 - 2.0 * size, a);
    const double side = Radians(a + 90.0);
    // Half the base, at right angles to the pointing direction, with y negated as in OnCircle.
    const QPointF across(size * std::cos(side), -size * std::sin(side));
    QPainterPath wedge;
    wedge.moveTo(tip);
    wedge.lineTo(base + across);
    wedge.lineTo(base - across);
    wedge.closeSubpath();
    Painter.setPen(QPen(color.darker(160), 1.0));
    Painter.setBrush(color);
    Painter.drawPath(wedge);
  } else {
    const double width = std::max(2.0, r / 16.0);
    Painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(OnCircle(G.Centre, r * 0.30, a), OnCircle(G.Centre, r * 0.92, a));
  }
}
