// Bitmaps and their canvas, for pictures that the program draws itself.
#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>
#include <functional>

// Draws a solid one-pixel line from From up to, but not including, To, so
// that lines drawn one after another from the end of the last do not paint
// their common point twice. It sets one pixel per step along the longer
// axis: max(|dx|, |dy|) pixels in all, the start point first, each the pixel
// nearest to the exact line (a tie goes toward To). Pixels outside Bitmap are
// not drawn.
void DrawLine(QImage& Bitmap, QPoint From, QPoint To, QRgb Colour);

class TCanvas {
 public:
  explicit TCanvas(QImage& Surface) : FSurface(Surface) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The fill of a bitmap that is given a new size.
  QColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(const QColor& Value) { FBrushColor = Value; }
  QColor PenColor() const { return FPenColor; }
  void SetPenColor(const QColor& Value) { FPenColor = Value; }

  QPoint PenPos() const { return FPenPos; }
  void MoveTo(int X, int Y) { FPenPos = QPoint(X, Y); }
  // A line from the pen position to (X, Y), without that end point, with the
  // pen colour; the pen then stands at (X, Y).
  void LineTo(int X, int Y);

  // Pixels outside the surface are neither set nor read (black).
  void SetPixel(int X, int Y, const QColor& Colour);
  QColor Pixel(int X, int Y) const;

  // Called after every drawing operation (the image repaints itself).
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }

  QImage& FSurface;
  QColor FBrushColor{Qt::white};
  QColor FPenColor{Qt::black};
  QPoint FPenPos;
};

// A bitmap of 24-bit colour pixels, empty (0 x 0) when created. Giving it a
// width or a height fills the whole bitmap with its canvas's brush colour.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value) { Resize(Value, FHeight); }
  void SetHeight(int Value) { Resize(FWidth, Value); }

  TCanvas& Canvas() { return FCanvas; }
  // Null while either side is 0.
  const QImage& Image() const { return FImage; }

 private:
  void Resize(int Width, int Height);

  int FWidth = 0;
  int FHeight = 0;
  QImage FImage;
  TCanvas FCanvas{FImage};
};
