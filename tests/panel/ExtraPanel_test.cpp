// Widening and narrowing the window, and the waveform pictures drawn into
// Image2, checked pixel by pixel.
#include <set>

#include "Controls.h"
#include "PanelFixture.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kAqua = qRgb(0, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

QImage Picture() { return Form1->Image2->PictureImage(); }

QWidget* WaveformButton(int n) { return Form1->findChild<QWidget*>(QStringLiteral("RadioButton%1").arg(n)); }

// Moves the pointer over a waveform button of the shown, widened window.
void HoverOver(int n) {
  if (!Form1->isVisible()) {
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  }
  if (Form1->width() < 400) Click(Form1->SpeedButton5);
  Move(WaveformButton(n), QPoint(5, 5));
}

int CountOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// Every pixel is black or Colour.
bool OnlyBlackAnd(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kBlack && image.pixel(x, y) != colour) return false;
  return true;
}

// The rows of the dots in a column.
std::vector<int> RowsIn(const QImage& image, int x, QRgb colour) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == colour) rows.push_back(y);
  return rows;
}

enum class Press { SpeedButton5, SpeedButton8, HoverSquare };

struct WidthRow {
  const char* name;
  std::vector<Press> presses;
  int width;
  const char* hint;
  int barWidth;
  int frameWidth;
  QRgb picture;  // the colour of the picture left in Image2
};
void PrintTo(const WidthRow& r, std::ostream* os) { *os << r.name; }


const WidthRow kWidths[] = {
    {"FirstSpeedButton5Widens", {Press::SpeedButton5}, 580, "Скрыть", 495, 498, kLime},
    {"SecondSpeedButton5NarrowsAndRedraws", {Press::SpeedButton5, Press::HoverSquare, Press::SpeedButton5}, 275,
     "Дополнительно", 212, 214, kLime},
    {"SpeedButton8NarrowsWithoutHintOrRedraw", {Press::SpeedButton5, Press::HoverSquare, Press::SpeedButton8}, 275,
     "Скрыть", 212, 214, kRed},
    {"SpeedButton5AfterSpeedButton8WidensAgain", {Press::SpeedButton5, Press::SpeedButton8, Press::SpeedButton5}, 580,
     "Скрыть", 495, 498, kLime},
};

class WidthTest : public PanelFixture, public ::testing::WithParamInterface<WidthRow> {};

TEST_P(WidthTest, SetsWidthHintStripAndPicture) {
  ShowMainWindow();
  const QPoint place = Form1->pos();
  for (Press p : GetParam().presses) {
    switch (p) {
      case Press::SpeedButton5: Click(Form1->SpeedButton5); break;
      case Press::SpeedButton8: Click(Form1->SpeedButton8); break;
      case Press::HoverSquare: Move(Form1->RadioButton3, QPoint(10, 10)); break;
    }
  }
  EXPECT_EQ(Form1->width(), GetParam().width);
  EXPECT_EQ(Form1->height(), 650);
  EXPECT_EQ(Form1->pos(), place);
  EXPECT_EQ(Form1->Panel1->size(), Form1->size());
  EXPECT_EQ(Form1->SpeedButton5->toolTip(), QString::fromUtf8(GetParam().hint));
  EXPECT_EQ(Form1->iLedBar3->width(), GetParam().barWidth);
  EXPECT_EQ(Form1->Bevel3->width(), GetParam().frameWidth);
  EXPECT_GT(CountOf(Picture(), GetParam().picture), 0);
  EXPECT_TRUE(OnlyBlackAnd(Picture(), GetParam().picture));
  // The selection is what the layout stored.
  EXPECT_TRUE(Form1->RadioButton1->isChecked());
}

INSTANTIATE_TEST_SUITE_P(ExtraPanel, WidthTest, ::testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, ExtraPanelIsSeenOnlyWhileWidened) {
  ShowMainWindow();
  const QRect panel6(Form1->Panel6->mapTo(Form1, QPoint(0, 0)), Form1->Panel6->size());
  // Only its left edge touches the narrow window's last column.
  EXPECT_LE(Form1->rect().intersected(panel6).width(), 1);
  Click(Form1->SpeedButton5);
  EXPECT_TRUE(Form1->rect().contains(panel6));
}

TEST_F(PanelFixture, NothingIsDrawnAtStartUp) {
  EXPECT_TRUE(Picture().isNull());
  EXPECT_FALSE(Form1->Image2->isHidden());
  EXPECT_TRUE(Form1->Image3->isHidden());
}

TEST_F(PanelFixture, SineOnTheStoredBitmap) {
  Form1->RadioButton1Click();
  const QImage image = Picture();
  ASSERT_EQ(image.size(), QSize(239, 121));
  EXPECT_EQ(CountOf(image, kLime), 239);
  EXPECT_TRUE(OnlyBlackAnd(image, kLime));
  for (int x = 0; x < 239; ++x) EXPECT_EQ(RowsIn(image, x, kLime).size(), 1u) << x;
  EXPECT_EQ(RowsIn(image, 0, kLime), std::vector<int>{60});
  for (int x = 53; x <= 66; ++x) EXPECT_EQ(RowsIn(image, x, kLime), std::vector<int>{0}) << x;
  EXPECT_EQ(RowsIn(image, 52, kLime), std::vector<int>{1});
  EXPECT_EQ(RowsIn(image, 119, kLime), std::vector<int>{59});
  EXPECT_EQ(RowsIn(image, 120, kLime), std::vector<int>{61});
  for (int x = 173; x <= 186; ++x) EXPECT_EQ(RowsIn(image, x, kLime), std::vector<int>{120}) << x;
  EXPECT_EQ(RowsIn(image, 187, kLime), std::vector<int>{119});
}

// The sine follows Image2's size: on 240 x 120 the lowest dot would fall one
// below the last row and is not drawn.
TEST_F(PanelFixture, SineFollowsTheSizeOfImage2) {
  Controls::SetWidth(Form1->Panel7, 248);
  Controls::SetHeight(Form1->Panel7, 128);
  ASSERT_EQ(Form1->Image2->size(), QSize(240, 120));
  Form1->RadioButton1Click();
  const QImage image = Picture();
  ASSERT_EQ(image.size(), QSize(240, 120));
  EXPECT_EQ(RowsIn(image, 0, kLime), std::vector<int>{60});
  EXPECT_EQ(RowsIn(image, 60, kLime), std::vector<int>{0});
  EXPECT_TRUE(RowsIn(image, 180, kLime).empty());
  EXPECT_EQ(CountOf(image, kLime), 239);
}

struct LineRow {
  const char* name;
  int button;
  QRgb colour;
  std::vector<QPoint> corners;  // the segments run from corner to corner
};
void PrintTo(const LineRow& r, std::ostream* os) { *os << r.name; }


const LineRow kLines[] = {
    {"Sawtooth", 2, kAqua, {{0, 90}, {50, 10}, {50, 90}, {100, 10}, {100, 90}, {150, 10}, {150, 90}, {200, 10}}},
    {"Square", 3, kRed, {{0, 90}, {45, 90}, {45, 10}, {100, 10}, {100, 90}, {155, 90}, {155, 10}, {200, 10}}},
    {"Triangle", 4, kYellow, {{0, 90}, {45, 10}, {90, 90}, {150, 10}, {195, 90}}},
};

class LinePictureTest : public PanelFixture, public ::testing::WithParamInterface<LineRow> {};

// Each segment sets max(|dx|, |dy|) pixels, one per step of its longer axis
// and within half a pixel of the exact line, from its start up to but not
// including its end; only the last corner of the picture stays black.
TEST_P(LinePictureTest, DrawsEverySegmentWithoutItsEndPoint) {
  const LineRow& row = GetParam();
  // The picture of a button is drawn by its move handler as by its click.
  HoverOver(row.button);
  const QImage image = Picture();
  ASSERT_EQ(image.size(), QSize(239, 121));
  EXPECT_TRUE(OnlyBlackAnd(image, row.colour));
  std::set<std::pair<int, int>> expected;
  for (size_t i = 0; i + 1 < row.corners.size(); ++i) {
    const QPoint a = row.corners[i], b = row.corners[i + 1];
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const bool steep = std::abs(dy) >= std::abs(dx);
    for (int k = 0; k < steps; ++k) {
      const double exactX = a.x() + double(k) * dx / steps;
      const double exactY = a.y() + double(k) * dy / steps;
      // Along the longer axis the step fixes the pixel; across it, the
      // painted one lies within half a pixel of the exact line.
      int found = 0;
      for (int d = -1; d <= 1; ++d) {
        const int x = steep ? int(std::lround(exactX)) + d : int(std::lround(exactX));
        const int y = steep ? int(std::lround(exactY)) : int(std::lround(exactY)) + d;
        const double off = steep ? x - exactX : y - exactY;
        if (std::abs(off) <= 0.5 && image.pixel(x, y) == row.colour) {
          expected.insert({x, y});
          ++found;
        }
      }
      EXPECT_EQ(found, 1) << "segment " << i << " step " << k;
    }
  }
  EXPECT_EQ(CountOf(image, row.colour), int(expected.size()));
  for (size_t i = 0; i + 1 < row.corners.size(); ++i)
    EXPECT_EQ(image.pixel(row.corners[i]), row.colour) << "start of segment " << i;
  EXPECT_EQ(image.pixel(row.corners.back()), kBlack);
}

INSTANTIATE_TEST_SUITE_P(ExtraPanel, LinePictureTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, PictureCountsOfTheLinePictures) {
  const std::pair<int, int> counts[] = {{2, 560}, {3, 440}, {4, 320}};
  const QRgb colours[] = {0, 0, kAqua, kRed, kYellow};
  for (auto [button, count] : counts) {
    HoverOver(button);
    EXPECT_EQ(CountOf(Picture(), colours[button]), count) << button;
  }
}

TEST_F(PanelFixture, HoverDrawsWithoutChangingTheSelection) {
  ShowMainWindow();
  Click(Form1->SpeedButton5);
  Move(Form1->RadioButton3, QPoint(10, 10));
  EXPECT_TRUE(Form1->RadioButton1->isChecked());
  EXPECT_FALSE(Form1->RadioButton3->isChecked());
  EXPECT_EQ(CountOf(Picture(), kRed), 440);
  // Leaving the button redraws nothing.
  Move(Form1->Panel6, QPoint(5, 5));
  EXPECT_EQ(CountOf(Picture(), kRed), 440);
  EXPECT_EQ(CountOf(Picture(), kLime), 0);
}

TEST_F(PanelFixture, NoiseShowsTheStoredPictureAndTheNextDrawingHidesIt) {
  HoverOver(2);
  HoverOver(5);
  EXPECT_TRUE(Form1->Image2->isHidden());
  EXPECT_FALSE(Form1->Image3->isHidden());
  EXPECT_EQ(Form1->Image3->size(), QSize(239, 133));
  EXPECT_EQ(Form1->Image3->PictureImage().size(), QSize(204, 133));
  // Image2 keeps its sawtooth out of sight.
  EXPECT_EQ(CountOf(Picture(), kAqua), 560);
  HoverOver(4);
  EXPECT_FALSE(Form1->Image2->isHidden());
  EXPECT_TRUE(Form1->Image3->isHidden());
  EXPECT_EQ(Form1->Image2->size(), QSize(239, 121));
  EXPECT_EQ(CountOf(Picture(), kYellow), 320);
  EXPECT_TRUE(OnlyBlackAnd(Picture(), kYellow));
}

// Selecting a waveform draws its picture: the click handler runs when the
// button becomes selected.
TEST_F(PanelFixture, SelectingAWaveformDrawsIt) {
  Form1->RadioButton4->setChecked(true);
  EXPECT_EQ(CountOf(Picture(), kYellow), 320);
  ShowMainWindow();
  Click(Form1->SpeedButton5);
  Click(Form1->RadioButton5, QPoint(5, 10));
  EXPECT_TRUE(Form1->RadioButton5->isChecked());
  EXPECT_FALSE(Form1->Image3->isHidden());
}

TEST_F(PanelFixture, WideningDrawsTheSelectedWaveformAfresh) {
  Form1->RadioButton3->setChecked(true);
  HoverOver(2);
  Form1->SpeedButton5Click();
  EXPECT_EQ(CountOf(Picture(), kRed), 440);
  EXPECT_TRUE(OnlyBlackAnd(Picture(), kRed));
  Form1->RadioButton5->setChecked(true);
  Form1->SpeedButton5Click();
  EXPECT_FALSE(Form1->Image3->isHidden());
}

}  // namespace
