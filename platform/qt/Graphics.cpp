/*
 * Draws lines and single pixels into a QImage and reports each change through OnChange. The canvas
 * holds a reference to the bitmap's image, so resizing replaces the pixels inside that image and
 * never the image object.
 */
#include "Graphics.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Numerator / Denominator (Denominator > 0) rounded to the nearest whole
// number, halves away from zero.
int RoundedQuotient(int Numerator, int Denominator) {
  // Doubling both terms adds the half in whole numbers: 3 / 2 gives (6 + 2) / 4 = 2, and -3 / 2
  // gives -2.
  const int magnitude = (2 * std::abs(Numerator) + Denominator) / (2 * Denominator);
  return Numerator < 0 ? -magnitude : magnitude;
}

}  // namespace

void DrawLine(QImage& Bitmap, QPoint From, QPoint To, QRgb Colour) {
  const int dx = To.x() - From.x();
  const int dy = To.y() - From.y();
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // From (0, 0) to (4, 2) this sets (0, 0), (1, 1), (2, 1) and (3, 2). Equal end points give no
  // steps, hence no division by zero.
  for (int k = 0; k < steps; ++k) {
    const int x = From.x() + RoundedQuotient(k * dx, steps);
    const int y = From.y() + RoundedQuotient(k * dy, steps);
    if (Bitmap.valid(x, y)) Bitmap.setPixel(x, y, Colour);
  }
}

void TCanvas::LineTo(int X, int Y) {
  DrawLine(FSurface, FPenPos, QPoint(X, Y), FPenColor.rgb());
  FPenPos = QPoint(X, Y);
  Changed();
}

void TCanvas::SetPixel(int X, int Y, const QColor& Colour) {
  if (!FSurface.valid(X, Y)) return;
  FSurface.setPixel(X, Y, Colour.rgb());
  Changed();
}

QColor TCanvas::Pixel(int X, int Y) const {
  if (!FSurface.valid(X, Y)) return QColor(Qt::black);
  return QColor(FSurface.pixel(X, Y));
}

void TBitmap::Resize(int Width, int Height) {
  FWidth = std::max(Width, 0);
  FHeight = std::max(Height, 0);
  QImage resized;
  if (FWidth > 0 && FHeight > 0) {
    resized = QImage(FWidth, FHeight, QImage::Format_RGB32);
    resized.fill(FCanvas.BrushColor());
  }
  // The canvas refers to FImage, so the new pixels are moved into it.
  FImage.swap(resized);
  if (FCanvas.OnChange) FCanvas.OnChange();
}
