/*
 * Paints and lays out the panel, bevel and image controls, and wraps a timer that runs only while
 * enabled with a positive interval. The panel's painting and its AlignRect count the same borders
 * inwards, so aligned children land inside the drawn edges. The image shows either a stored pixmap
 * or a bitmap that can be drawn on, and fits itself to it only after Loaded() has been called.
 * Setters take effect at once, by a repaint, a realignment or a timer restart.
 */
#include "ExtCtrls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace Controls;

namespace {

// Draws Width rings just inside Rect, TopLeft on the top and left edges and
// BottomRight on the others, and shrinks Rect past them.
void Frame3D(QPainter& Painter, QRect& Rect, const QColor& TopLeft, const QColor& BottomRight, int Width) {
  // Stops when the rectangle is used up, so a width too great for a small control draws no
  // inverted rings.
  for (int i = 0; i < Width && Rect.width() > 0 && Rect.height() > 0; ++i) {
    Painter.setPen(TopLeft);
    Painter.drawLine(Rect.topLeft(), Rect.topRight());
    Painter.drawLine(Rect.topLeft(), Rect.bottomLeft());
    // Drawn second, so the bottom left and top right corners take this colour.
    Painter.setPen(BottomRight);
    Painter.drawLine(Rect.bottomLeft(), Rect.bottomRight());
    Painter.drawLine(Rect.topRight(), Rect.bottomRight());
    Rect.adjust(1, 1, -1, -1);
  }
}

// Every cut other than bvLowered gets the raised colours, bvSpace too; callers leave out bvNone
// beforehand.
void BevelColours(TBevelCut Cut, QColor& TopLeft, QColor& BottomRight) {
  if (Cut == bvLowered) {
    TopLeft = Colors::clBtnShadow;
    BottomRight = Colors::clBtnHighlight;
  } else {
    TopLeft = Colors::clBtnHighlight;
    BottomRight = Colors::clBtnShadow;
  }
}

// Must equal the two one-pixel rings that TPanel::paintEvent draws for a border, as InsideBorder
// and AlignRect count on it.
constexpr int kSingleBorder = 2;

}  // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
  // Moves are reported without a button held, as the panel's users expect.
  setMouseTracking(true);
}

void TPanel::SetBevelOuter(TBevelCut Value) { FBevelOuter = Value; Changed(); }
void TPanel::SetBevelInner(TBevelCut Value) { FBevelInner = Value; Changed(); }
// At least 1: a bevel is removed by setting its cut to bvNone, not by a width of 0.
void TPanel::SetBevelWidth(int Value) { FBevelWidth = std::max(Value, 1); Changed(); }
void TPanel::SetBorderWidth(int Value) { FBorderWidth = std::max(Value, 0); Changed(); }
void TPanel::SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; Changed(); }
void TPanel::SetColor(const QColor& Value) {
  FColor = Value;
  // A colour of its own would not show while the parent's is in use. SetParentColor(true) leaves
  // FColor stored, so setting it back to false brings the colour back.
  FParentColor = false;
  update();
}
void TPanel::SetParentColor(bool Value) { FParentColor = Value; update(); }
void TPanel::SetCaption(const QString& Value) { FCaption = Value; update(); }
void TPanel::SetAlign(TAlign Value) {
  FAlign = Value;
  RealignParent(this);
}

// For the settings that move AlignRect, so the children have to follow; colour and caption need
// only the repaint.
void TPanel::Changed() {
  AlignControls(this, AlignRect());
  update();
}

QRect TPanel::InsideBorder() const {
  const int inset = FBorderStyle != bsNone ? kSingleBorder : 0;
  return rect().adjusted(inset, inset, -inset, -inset);
}

// The sum of what paintEvent draws on each side: border width 3, a single border and two bevels of
// width 1 give 3 + 2 + 1 + 1 = 7, leaving 86 of 100 pixels. A part added to one must be added to
// the other.
QRect TPanel::AlignRect() const {
  int inset = FBorderWidth;
  if (FBorderStyle != bsNone) inset += kSingleBorder;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  if (FBorderStyle != bsNone) {
    Frame3D(painter, r, Colors::clBtnShadow, Colors::clBtnHighlight, 1);
    Frame3D(painter, r, Colors::cl3DDkShadow, Colors::cl3DLight, 1);
  }
  // An invalid colour stands for no fill, which leaves the parent's ground visible.
  const QColor fill = FParentColor ? QColor() : FColor;
  QColor topLeft, bottomRight;
  if (FBevelOuter != bvNone) {
    BevelColours(FBevelOuter, topLeft, bottomRight);
    Frame3D(painter, r, topLeft, bottomRight, FBevelWidth);
  }
  if (fill.isValid()) Frame3D(painter, r, fill, fill, FBorderWidth);
  else r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
  if (FBevelInner != bvNone) {
    BevelColours(FBevelInner, topLeft, bottomRight);
    Frame3D(painter, r, topLeft, bottomRight, FBevelWidth);
  }
  if (fill.isValid()) painter.fillRect(r, fill);
  if (!FCaption.isEmpty()) {
    // The colour that ApplyStoredFonts sets from FontColor. The caption comes last because the
    // fill would cover it.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(r, Qt::AlignCenter, FCaption);
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls(this, AlignRect());
}

bool TPanel::event(QEvent* event) {
  // The order of the tests matters: Taken() ends the hold, so it may be asked only when the mouse
  // really has been taken. Whoever saw MouseDown then still gets its MouseUp.
  if (Controls::MouseTaken(event) && FMouse.Taken()) {
    const QPoint at = FMouse.LastPoint();
    emit MouseUp(FMouse.PressedButton(), Qt::NoModifier, at.x(), at.y());
  }
  return QWidget::event(event);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Press(this, event)) emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Move(this, event)) emit MouseMove(event->modifiers(), at.x(), at.y());
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Release(this, event)) emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

TBevel::TBevel(QWidget* parent) : KeepsPointer(parent) {}

void TBevel::SetShape(TBevelShape Value) { FShape = Value; update(); }
void TBevel::SetStyle(TBevelStyle Value) { FStyle = Value; update(); }

void TBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor first = Colors::clBtnShadow, second = Colors::clBtnHighlight;
  // Lowered has the dark line first, above or to the left; raised is the same drawing with the
  // colours exchanged.
  if (FStyle == bsRaised) std::swap(first, second);
  const QRect r = rect();
  switch (FShape) {
    case bsBox: {
      QRect box = r;
      Frame3D(painter, box, first, second, 1);
      break;
    }
    case bsFrame: {
      // Two outlines one pixel apart make a groove or a ridge: in a 10 by 10 control the first
      // covers 0 to 8 and the second 1 to 9. The second is drawn later and wins where they cross.
      QRect outer = r.adjusted(0, 0, -1, -1);
      QRect inner = r.adjusted(1, 1, 0, 0);
      Frame3D(painter, outer, first, first, 1);
      Frame3D(painter, inner, second, second, 1);
      break;
    }
    case bsTopLine:
      painter.setPen(first);
      painter.drawLine(r.left(), r.top(), r.right(), r.top());
      painter.setPen(second);
      painter.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
      break;
    case bsBottomLine:
      painter.setPen(first);
      painter.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
      painter.setPen(second);
      painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
      break;
    case bsLeftLine:
      painter.setPen(first);
      painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
      painter.setPen(second);
      painter.drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
      break;
    case bsRightLine:
      painter.setPen(first);
      painter.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
      painter.setPen(second);
      painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
      break;
    // Draws nothing and only takes up room.
    case bsSpacer:
      break;
  }
}

TImage::TImage(QWidget* parent) : KeepsPointer(parent) {}
TImage::~TImage() = default;

QPixmap TImage::Picture() const {
  if (FBitmap) return QPixmap::fromImage(FBitmap->Image());
  return FStored;
}

void TImage::SetPicture(const QPixmap& Value) {
  // The bitmap comes before FStored wherever the picture is read, so it has to go for the new one
  // to show. References got from NewBitmap() or Canvas() end here.
  FBitmap.reset();
  FStored = Value;
  FitToPicture();
  update();
}

void TImage::SetCenter(bool Value) { FCenter = Value; update(); }
void TImage::SetStretch(bool Value) { FStretch = Value; update(); }
void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  FitToPicture();
}
void TImage::SetAlign(TAlign Value) {
  FAlign = Value;
  // The alignment decides which sides may follow the picture, so the size is settled before the
  // parent places everything again.
  FitToPicture();
  RealignParent(this);
}

TBitmap& TImage::NewBitmap() {
  FStored = QPixmap();
  FBitmap = std::make_unique<TBitmap>();
  // Drawing on the canvas repaints the control through this hook, without the caller asking for
  // it.
  FBitmap->Canvas().OnChange = [this] { update(); };
  update();
  return *FBitmap;
}

TCanvas& TImage::Canvas() {
  if (!FBitmap) {
    const QImage stored = FStored.toImage();
    TBitmap& bitmap = NewBitmap();
    bitmap.SetWidth(stored.isNull() ? width() : stored.width());
    bitmap.SetHeight(stored.isNull() ? height() : stored.height());
  }
  // Later calls get the same canvas until SetPicture or NewBitmap replaces the bitmap.
  return FBitmap->Canvas();
}

void TImage::Loaded() {
  // Until this is set FitToPicture does nothing, so a layout may set the picture, AutoSize and
  // Align in any order without resizing the control halfway.
  FLoaded = true;
  FitToPicture();
}

QImage TImage::PictureImage() const {
  if (FBitmap) return FBitmap->Image();
  return FStored.toImage();
}

QSize TImage::PictureSize() const {
  if (FBitmap) return FBitmap->Image().size();
  return FStored.size();
}

// An aligned side follows the alignment, not the picture.
void TImage::FitToPicture() {
  const QSize picture = PictureSize();
  if (!FLoaded || !FAutoSize || picture.isEmpty()) return;
  QSize size = this->size();
  // With a picture of 200 by 50, alTop takes only the height 50, alLeft only the width 200, alNone
  // both and alClient neither.
  if (FAlign == alNone || FAlign == alLeft || FAlign == alRight) size.setWidth(picture.width());
  if (FAlign == alNone || FAlign == alTop || FAlign == alBottom) size.setHeight(picture.height());
  resize(size);
  RealignParent(this);
}

void TImage::paintEvent(QPaintEvent*) {
  const QImage picture = PictureImage();
  if (picture.isNull()) return;
  QPainter painter(this);
  // A picture taller than the panel it lies on stays inside the panel's border.
  if (auto* panel = qobject_cast<TPanel*>(parentWidget()))
    painter.setClipRect(panel->InsideBorder().translated(-pos()));
  QRect target(QPoint(0, 0), picture.size());
  // Stretching wins over centring; with neither, the picture lies unscaled at the top left.
  if (FStretch) target = rect();
  else if (FCenter) target.moveCenter(rect().center());
  painter.drawImage(target, picture);
}

bool TImage::event(QEvent* event) {
  const bool handled = KeepsPointer::event(event);
  // AlignControls passes over hidden children, so showing or hiding the image changes the room its
  // siblings get. These two events tell of the widget's own state even while its parent is not on
  // screen.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
    RealignParent(this);
  return handled;
}

TTimer::TTimer(QObject* parent) : QObject(parent), FTimer(new QTimer(this)) {
  connect(FTimer, &QTimer::timeout, this, &TTimer::Timer);
  Update();
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Update();
}

void TTimer::SetInterval(int Value) {
  FInterval = Value;
  Update();
}

void TTimer::Update() {
  // Stopped first, so that each setter call, even with the same value, starts a full new interval.
  // An interval of 0 means off here, whereas a QTimer started with 0 would fire on every turn of
  // the event loop.
  FTimer->stop();
  if (FEnabled && FInterval > 0) FTimer->start(FInterval);
}
