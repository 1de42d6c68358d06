/*
 * Draws one- and two-pixel frames with plain painter lines and mixes colours for the controls.
 * FrameWidth alone gives a frame's thickness, and FrameInterior shrinks a rectangle by it.
 * DrawFrame paints and then returns that same interior, so measuring and painting agree as long as
 * the rings it draws match FrameWidth.
 */
#include "iFrame.h"

#include <QPainter>

namespace instruments {

namespace {

int FrameWidth(FrameKind Kind) {
  switch (Kind) {
    case FrameKind::None: return 0;
    case FrameKind::Single: return 1;
    case FrameKind::Raised:
    case FrameKind::Lowered: return 2;
  }
  return 0;
}

// One ring of a bevel: TopLeft along the top and left edges, BottomRight
// along the others.
void DrawRing(QPainter& Painter, const QRect& R, const QColor& TopLeft, const QColor& BottomRight) {
  // right() and bottom() of a QRect are its last pixels inside, so the ring stays within R. The
  // top and left lines stop one pixel short, leaving the two shared corners to BottomRight.
  Painter.setPen(TopLeft);
  Painter.drawLine(R.left(), R.top(), R.right() - 1, R.top());
  Painter.drawLine(R.left(), R.top(), R.left(), R.bottom() - 1);
  Painter.setPen(BottomRight);
  Painter.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
  Painter.drawLine(R.right(), R.top(), R.right(), R.bottom());
}

}  // namespace

QRect FrameInterior(const QRect& Outer, FrameKind Kind) {
  const int w = FrameWidth(Kind);
  return Outer.adjusted(w, w, -w, -w);
}

QRect DrawFrame(QPainter& Painter, const QRect& Outer, FrameKind Kind) {
  const QColor light(0xFF, 0xFF, 0xFF), face(0xE0, 0xE0, 0xE0);
  const QColor shadow(0x80, 0x80, 0x80), dark(0x40, 0x40, 0x40);
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  const QRect inner = Outer.adjusted(1, 1, -1, -1);
  switch (Kind) {
    case FrameKind::None: break;
    case FrameKind::Single:
      Painter.setPen(Qt::black);
      Painter.setBrush(Qt::NoBrush);
      // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the
      // smaller rectangle.
      Painter.drawRect(Outer.adjusted(0, 0, -1, -1));
      break;
    case FrameKind::Raised:
      DrawRing(Painter, Outer, light, dark);
      DrawRing(Painter, inner, face, shadow);
      break;
    case FrameKind::Lowered:
      DrawRing(Painter, Outer, shadow, light);
      DrawRing(Painter, inner, dark, face);
      break;
  }
  Painter.restore();
  return FrameInterior(Outer, Kind);
}

QColor Blend(const QColor& Base, const QColor& Over, double Amount) {
  // The added 0.5 rounds to the nearest step: 0 towards 255 at 0.5 gives 128. Alpha is not carried
  // over.
  auto mix = [Amount](int a, int b) { return static_cast<int>(a + (b - a) * Amount + 0.5); };
  return QColor(mix(Base.red(), Over.red()), mix(Base.green(), Over.green()), mix(Base.blue(), Over.blue()));
}

}  // namespace instruments
