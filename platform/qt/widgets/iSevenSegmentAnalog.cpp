/*
 * Shows a number in two steps. DisplayText turns the value into characters, one per cell, with a
 * point following the character it belongs to; paintEvent then walks cells and text side by side,
 * looks up each character's segments with SegmentsOf and draws all seven as polygons from Segment,
 * lit or dim. Setters store the value, limited where a range matters, and ask for a repaint; text
 * and geometry are worked out afresh at each paint.
 */
#include "iSevenSegmentAnalog.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "iFrame.h"

namespace {

// Segment bits: a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle.
enum : uint8_t { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

// Returns the lit segments as a bit mask, so '1' gives B | C, the right-hand pair. A blank, like
// any character that is neither a digit nor a minus, gives 0 and leaves the cell dark.
uint8_t SegmentsOf(QChar Character) {
  static constexpr uint8_t kDigits[10] = {
      A | B | C | D | E | F, B | C,         A | B | G | E | D,     A | B | G | C | D, F | G | B | C,
      A | F | G | C | D,     A | F | G | E | D | C, A | B | C, A | B | C | D | E | F | G, A | B | C | D | F | G,
  };
  if (Character.isDigit()) return kDigits[Character.digitValue()];
  if (Character == u'-') return G;
  return 0;
}

// How much of the segment colour an unlit segment shows over the ground.
constexpr double kUnlitGlow = 0.16;

// A segment from P to Q (horizontal or vertical), Thickness wide, with
// pointed ends so that neighbours meet on a mitre.
QPolygonF Segment(QPointF P, QPointF Q, double Thickness) {
  // P must be the left or upper end: the body starts half a thickness after P and stops as far
  // before Q. From (0,0) to (10,0) at thickness 4, the tips are the two points and the body runs
  // from x = 2 to x = 8.
  const double h = Thickness / 2.0;
  // The exact comparison is enough because paintEvent passes the very same variable as y for both
  // ends of a horizontal segment.
  if (P.y() == Q.y()) {
    return QPolygonF({P, {P.x() + h, P.y() - h}, {Q.x() - h, Q.y() - h}, Q, {Q.x() - h, Q.y() + h}, {P.x() + h, P.y() + h}});
  }
  return QPolygonF({P, {P.x() + h, P.y() + h}, {Q.x() + h, Q.y() - h}, Q, {Q.x() - h, Q.y() - h}, {P.x() - h, P.y() + h}});
}

}  // namespace

TiSevenSegmentAnalog::TiSevenSegmentAnalog(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoMousePropagation);
}

void TiSevenSegmentAnalog::SetValue(double Value) {
  FValue = Value;
  update();
}
void TiSevenSegmentAnalog::SetDigitCount(int Value) {
  // At least one cell, as paintEvent divides the width by this count.
  FDigitCount = std::max(1, Value);
  update();
}
void TiSevenSegmentAnalog::SetPrecision(int Value) {
  FPrecision = std::clamp(Value, 0, 15);
  update();
}
void TiSevenSegmentAnalog::SetShowSign(bool Value) {
  FShowSign = Value;
  update();
}
void TiSevenSegmentAnalog::SetSegmentColor(const QColor& Value) {
  FSegmentColor = Value;
  update();
}
void TiSevenSegmentAnalog::SetBackGroundColor(const QColor& Value) {
  FBackGroundColor = Value;
  update();
}
void TiSevenSegmentAnalog::SetDigitSpacing(int Value) {
  FDigitSpacing = std::max(0, Value);
  update();
}
void TiSevenSegmentAnalog::SetSegmentSize(int Value) {
  FSegmentSize = std::max(0, Value);
  update();
}
void TiSevenSegmentAnalog::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  update();
}

QSize TiSevenSegmentAnalog::sizeHint() const { return {FDigitCount * 24, 40}; }

// What the cells show

QString TiSevenSegmentAnalog::DisplayText() const {
  const int cells = FDigitCount;
  // The sign cell comes out of DigitCount, so a single cell with ShowSign leaves none for digits;
  // hence the max(0, ...) below.
  const int digitCells = FShowSign ? cells - 1 : cells;
  // Infinity and NaN have no digits to lay out, so every cell shows a dash.
  if (!std::isfinite(FValue)) return QString(cells, u'-');
  // Works on the magnitude; the sign is added at the end. For -12.34 with precision 1, five cells
  // and ShowSign, "12.3" becomes "123", is padded to " 123" and comes out as "- 12.3", the point
  // taking no cell.
  QString digits = QString::number(std::fabs(FValue), 'f', FPrecision);
  const qsizetype point = digits.indexOf(u'.');
  const int fraction = point < 0 ? 0 : static_cast<int>(digits.size() - point - 1);
  digits.remove(u'.');
  // Tested on the rounded digits: -0.04 at precision 1 reads "00" here and gets no minus.
  const bool negative = FValue < 0 && digits.count(u'0') != digits.size();
  // Too many digits for the cells: the lowest ones stay.
  if (digits.size() > digitCells) digits = digits.right(std::max(0, digitCells));
  digits = digits.rightJustified(std::max(0, digitCells), u' ');
  QString text;
  if (FShowSign && cells > digitCells) text += negative ? u'-' : u' ';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    text += digits[i];
    if (fraction > 0 && i == digits.size() - 1 - fraction) text += u'.';
  }
  return text;
}

// Painting

void TiSevenSegmentAnalog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = instruments::DrawFrame(painter, rect(), static_cast<instruments::FrameKind>(FBorderStyle));
  painter.fillRect(inside, FBackGroundColor);
  painter.setRenderHint(QPainter::Antialiasing);

  const QString text = DisplayText();
  const QRectF area = QRectF(inside).adjusted(3, 3, -3, -3);
  if (area.width() <= 0 || area.height() <= 0) return;
  const int cells = FDigitCount;
  const double height = area.height();
  // Cells are at most 0.6 of their height wide; a narrower group sits right.
  const double cellWidth = std::min((area.width() - (cells - 1) * FDigitSpacing) / cells, height * 0.6);
  // Too narrow to draw digits; only the frame and the ground remain.
  if (cellWidth <= 2) return;
  const double groupWidth = cells * cellWidth + (cells - 1) * FDigitSpacing;
  const double thickness = FSegmentSize > 0 ? FSegmentSize : std::max(2.0, std::round(height * 0.12));
  // With a precision set, every cell keeps room for a point, lit or not, so all digits have the
  // same width.
  const bool points = FPrecision > 0;
  const QColor on = FSegmentColor;
  const QColor off = instruments::Blend(FBackGroundColor, FSegmentColor, kUnlitGlow);

  // An area 100 by 34 with four cells and spacing 3 gives cells of min(22.75, 20.4) = 20.4 and a
  // group of 90.6, leaving 9.4 pixels free on the left.
  double x = area.right() - groupWidth;
  // Advances apart from the cell index, since a point is a character without a cell: "12.3" fills
  // three cells.
  qsizetype at = 0;
  for (int cell = 0; cell < cells; ++cell, x += cellWidth + FDigitSpacing) {
    const QChar character = at < text.size() ? text[at++] : QChar(u' ');
    const bool pointLit = at < text.size() && text[at] == u'.';
    if (pointLit) ++at;
    const uint8_t lit = SegmentsOf(character);

    // The digit's skeleton: the centre lines of its segments.
    const double pointRoom = points ? thickness + 1.0 : 0.0;
    // The centre lines lie half a thickness inside the cell so the strokes stay within it; the gap
    // draws each segment's tips back, leaving a slit between neighbours.
    const double h = thickness / 2.0, gap = std::max(0.5, thickness / 6.0);
    const double l = x + h, r = x + cellWidth - pointRoom - h;
    const double t = area.top() + h, b = area.bottom() - h, m = (t + b) / 2.0;
    const struct {
      uint8_t Bit;
      QPointF P, Q;
    } segments[7] = {
        {A, {l + gap, t}, {r - gap, t}}, {B, {r, t + gap}, {r, m - gap}}, {C, {r, m + gap}, {r, b - gap}},
        {D, {l + gap, b}, {r - gap, b}}, {E, {l, m + gap}, {l, b - gap}}, {F, {l, t + gap}, {l, m - gap}},
        {G, {l + gap, m}, {r - gap, m}},
    };
    painter.setPen(Qt::NoPen);
    for (const auto& s : segments) {
      painter.setBrush((lit & s.Bit) ? on : off);
      painter.drawPolygon(Segment(s.P, s.Q, thickness));
    }
    if (points) {
      painter.setBrush(pointLit ? on : off);
      // Sits in the strip kept free at the cell's lower right, one pixel clear of the digit.
      painter.drawEllipse(QRectF(x + cellWidth - thickness, area.bottom() - thickness, thickness, thickness));
    }
  }
}
