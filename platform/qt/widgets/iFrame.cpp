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
}  // namespace

QRect FrameInterior(const QRect& Outer, FrameKind Kind) {
  const int w = FrameWidth(Kind);
  return Outer.adjusted(w, w, -w, -w);
}

QRect DrawFrame(QPainter& Painter, const QRect& Outer, FrameKind Kind) {
  return FrameInterior(Outer, Kind);
}

QColor Blend(const QColor& Base, const QColor& Over, double Amount) {
  auto mix = [Amount](int a, int b) { return static_cast<int>(a + (b - a) * Amount + 0.5); };
  return QColor(mix(Base.red(), Over.red()), mix(Base.green(), Over.green()), mix(Base.blue(), Over.blue()));
}

}  // namespace instruments
