// The canvas's line: start point drawn, end point not, one pixel per step of
// the longer axis, nothing outside the bitmap; and a bitmap given a size is
// filled with the brush.
#include <gtest/gtest.h>

#include <set>

#include "Graphics.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Collects the (x, y) of the pixels that differ from opaque black, so a test has to start from a
// black ground and draw in another colour. A set keeps neither paint order nor repeats: it shows
// where something was painted, not how often.
Pixels Painted(const QImage& image) {
  Pixels out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(0, 0, 0)) out.insert({x, y});
  return out;
}

struct LineCase {
  const char* name;
  QPoint from, to;
  Pixels pixels;
};
void PrintTo(const LineCase& r, std::ostream* os) { *os << r.name; }


// A half step goes toward the end point, whichever way the line runs. From (0,0) to (2,1) the
// second pixel has y = 0.5 and lands on 1; from (5,5) to (3,4) it has y = 4.5 and lands on 4.
const LineCase kLines[] = {
    {"Right", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    {"Left", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
    {"Down", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
    {"Up", {3, 3}, {3, 0}, {{3, 3}, {3, 2}, {3, 1}}},
    {"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
    {"Shallow", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    {"Steep", {6, 7}, {5, 3}, {{6, 7}, {6, 6}, {5, 5}, {5, 4}}},
    {"TieGoesTowardTheEnd", {0, 0}, {2, 1}, {{0, 0}, {1, 1}}},
    {"TieBackwards", {5, 5}, {3, 4}, {{5, 5}, {4, 4}}},
    {"SinglePointDrawsNothing", {2, 2}, {2, 2}, {}},
    {"OneStep", {2, 2}, {3, 2}, {{2, 2}}},
    {"CutAtTheEdge", {6, 1}, {10, 1}, {{6, 1}, {7, 1}}},
    {"StartsOutside", {-2, 3}, {2, 3}, {{0, 3}, {1, 3}}},
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SetsThePixelsFromStartUpToTheEnd) {
  QImage image(8, 8, QImage::Format_RGB32);
  // A QImage made from a size has undefined content until it is filled.
  image.fill(Qt::black);
  DrawLine(image, GetParam().from, GetParam().to, qRgb(255, 0, 0));
  EXPECT_EQ(Painted(image), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Canvas, LineTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, LineToMovesThePenSoJoinedLinesPaintEachPointOnce) {
  TBitmap bitmap;
  // The brush goes first, because giving the bitmap its size is what fills it.
  bitmap.Canvas().SetBrushColor(Qt::black);
  bitmap.SetWidth(10);
  bitmap.SetHeight(10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetPenColor(QColor(0, 255, 255));
  canvas.MoveTo(1, 1);
  canvas.LineTo(5, 1);
  canvas.LineTo(5, 6);
  EXPECT_EQ(canvas.PenPos(), QPoint(5, 6));
  // Four pixels from (1,1) to (4,1) and five from (5,1) to (5,5). The first line omits the corner
  // (5,1) and the second starts there.
  EXPECT_EQ(Painted(bitmap.Image()).size(), 9u);
  EXPECT_EQ(bitmap.Image().pixel(5, 1), qRgb(0, 255, 255));
  EXPECT_EQ(bitmap.Image().pixel(5, 6), qRgb(0, 0, 0));
}

TEST(Canvas, NewBitmapIsEmptyAndSizingFillsItWithTheBrush) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  bitmap.Canvas().SetBrushColor(QColor(10, 20, 30));
  bitmap.SetWidth(7);
  EXPECT_EQ(bitmap.Height(), 0);
  bitmap.SetHeight(3);
  ASSERT_EQ(bitmap.Image().size(), QSize(7, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(bitmap.Image().pixel(x, y), qRgb(10, 20, 30));
}

TEST(Canvas, PixelsOutsideTheBitmapAreNotSet) {
  TBitmap bitmap;
  bitmap.Canvas().SetBrushColor(Qt::black);
  bitmap.SetWidth(4);
  bitmap.SetHeight(4);
  // In a bitmap four wide, x = 4 is the first column outside.
  bitmap.Canvas().SetPixel(4, 0, Qt::white);
  bitmap.Canvas().SetPixel(0, -1, Qt::white);
  bitmap.Canvas().SetPixel(3, 3, Qt::white);
  EXPECT_EQ(Painted(bitmap.Image()), (Pixels{{3, 3}}));
}

}  // namespace
