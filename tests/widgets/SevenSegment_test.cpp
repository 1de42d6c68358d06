// TiSevenSegmentAnalog: what each cell shows, and that digits are drawn with
// lit and faint segments.
#include "WidgetTestSupport.h"
#include "iFrame.h"
#include "iSevenSegmentAnalog.h"

namespace {

// One case: the display settings, the value given to it and the text its cells must then show.
// Name also ends up in the test's own name.
struct Shown {
  const char* Name;
  int Digits;
  int Precision;
  bool Sign;
  double Value;
  const char* Text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Shown& Row, std::ostream* Out) { *Out << Row.Name; }

class SevenSegmentTextTest : public ::testing::TestWithParam<Shown> {};

// A decimal point adds a character but takes no cell: 3.14159 on five digits with precision 2
// gives six characters. A shown sign does take a cell, so -12 on four digits has one blank left.
// The sign follows the rounded value: -0.2 becomes 0 and loses its minus.
const Shown kShown[] = {
    {"ZeroOnFiveDigits", 5, 0, false, 0, "    0"},
    {"FullFrequency", 5, 0, false, 20000, "20000"},
    {"FiveHertz", 5, 0, false, 5, "    5"},
    {"LevelHundred", 3, 0, false, 100, "100"},
    {"RoundsToPrecision", 3, 0, false, 42.6, " 43"},
    {"TooManyDigitsKeepsTheLowest", 3, 0, false, 12345, "345"},
    {"Decimals", 5, 2, false, 3.14159, "  3.14"},
    {"DecimalsBelowOne", 4, 1, false, 0.5, "  0.5"},
    {"NegativeWithSign", 4, 0, true, -12, "- 12"},
    {"PositiveWithSign", 4, 0, true, 12, "  12"},
    {"NegativeWithoutSignShowsMagnitude", 4, 0, false, -12, "  12"},
    {"NegativeZeroHasNoMinus", 3, 0, true, -0.2, "  0"},
    {"NotANumber", 3, 0, false, std::nan(""), "---"},
};

TEST_P(SevenSegmentTextTest, CellsShowTheValue) {
  const Shown& row = GetParam();
  TiSevenSegmentAnalog display;
  display.SetDigitCount(row.Digits);
  display.SetPrecision(row.Precision);
  display.SetShowSign(row.Sign);
  display.SetValue(row.Value);
  EXPECT_EQ(display.DisplayText(), QString::fromLatin1(row.Text));
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, which
// binds the Name of a new row.
INSTANTIATE_TEST_SUITE_P(SevenSegment, SevenSegmentTextTest, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SevenSegmentPainting, MoreSegmentsLightForAnEightThanForAOne) {
  // The frequency display as the main window stores it.
  TiSevenSegmentAnalog display;
  display.resize(127, 40);
  display.SetDigitCount(5);
  display.SetSegmentColor(QColor(0x32, 0xF8, 0x46));
  display.SetBorderStyle(TiSevenSegmentAnalog::ibsLowered);
  const QColor lit(0x32, 0xF8, 0x46);
  // CountPixels compares exactly, so this has to match the drawn colour of a dark segment to the
  // last bit.
  const QColor faint = instruments::Blend(Qt::black, lit, 0.16);

  display.SetValue(11111);
  const int ones = widget_tests::CountPixels(widget_tests::Render(display), lit);
  display.SetValue(88888);
  const QImage eights = widget_tests::Render(display);
  // Five cells of seven segments make 35, so allLit / 35 is the average area of one segment and
  // the unit for the checks on the zero.
  const int allLit = widget_tests::CountPixels(eights, lit);
  display.SetValue(0);
  const QImage zero = widget_tests::Render(display);

  EXPECT_GT(ones, 100);
  EXPECT_GT(allLit, ones * 3) << "an 8 lights seven segments, a 1 two";
  EXPECT_EQ(widget_tests::CountPixels(eights, faint), 0) << "no dark segment in 88888";
  // The 0 lights six segments of one cell; the four leading cells stay dark.
  EXPECT_NEAR(widget_tests::CountPixels(zero, lit), allLit * 6 / 35, allLit / 35);
  // A 0 on five cells leaves 29 of the 35 segments dark, four whole cells and one middle bar, so
  // half of allLit is a loose lower bound.
  EXPECT_GT(widget_tests::CountPixels(zero, faint), allLit / 2);
  // Lowered frame, then the black ground.
  EXPECT_EQ(QColor(zero.pixel(0, 20)), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(QColor(zero.pixel(126, 20)), QColor(Qt::white));
  EXPECT_EQ(QColor(zero.pixel(3, 20)), QColor(Qt::black));
}

TEST(SevenSegmentPainting, DigitSpacingSpreadsTheRightAlignedDigits) {
  // The level display: cells no wider than 0.6 of their height, so the
  // spacing of 9 moves the first of three digits 18 pixels to the left.
  TiSevenSegmentAnalog display;
  display.resize(91, 38);
  display.SetDigitCount(3);
  // An 8 lights the left edge of its cell, so the leftmost lit column marks where the first digit
  // begins.
  display.SetValue(888);
  const QColor lit = display.SegmentColor();
  // Renders afresh on each call and scans column by column, so the first hit has the smallest x.
  // The result is -1 when nothing is lit.
  auto firstLitColumn = [&] {
    const QImage image = widget_tests::Render(display);
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (QColor(image.pixel(x, y)) == lit) return x;
    return -1;
  };
  display.SetDigitSpacing(0);
  const int tight = firstLitColumn();
  display.SetDigitSpacing(9);
  // The last digit keeps its place and two gaps lie to the right of the first one: 2 * 9 = 18.
  EXPECT_NEAR(tight - firstLitColumn(), 18, 1);
}

}  // namespace
