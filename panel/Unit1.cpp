#include "Unit1.h"

#include <cmath>
#include <span>

#include "Controls.h"
#include "Pelorin2.h"
#include "Unit2.h"

TForm1* Form1 = nullptr;

namespace {

const QString kHintExtra = QStringLiteral("Дополнительно");
const QString kHintHide = QStringLiteral("Скрыть");

// The window is widened by this much to show the extra panel; 400 lies
// between the narrow and the widened width.
constexpr int kExtraWidth = 305;
constexpr int kWidenedFrom = 400;

struct Segment {
  QPoint from, to;
};

constexpr Segment kSawtooth[] = {
    {{0, 90}, {50, 10}},  {{50, 10}, {50, 90}},   {{50, 90}, {100, 10}}, {{100, 10}, {100, 90}},
    {{100, 90}, {150, 10}}, {{150, 10}, {150, 90}}, {{150, 90}, {200, 10}},
};
constexpr Segment kSquare[] = {
    {{0, 90}, {45, 90}},    {{45, 90}, {45, 10}},   {{45, 10}, {100, 10}}, {{100, 10}, {100, 90}},
    {{100, 90}, {155, 90}}, {{155, 90}, {155, 10}}, {{155, 10}, {200, 10}},
};
constexpr Segment kTriangle[] = {
    {{0, 90}, {45, 10}}, {{45, 10}, {90, 90}}, {{90, 90}, {150, 10}}, {{150, 10}, {195, 90}},
};

void DrawSegments(TCanvas& Canvas, const QColor& Pen, std::span<const Segment> Segments) {
  Canvas.SetPenColor(Pen);
  for (const Segment& s : Segments) {
    Canvas.MoveTo(s.from.x(), s.from.y());
    Canvas.LineTo(s.to.x(), s.to.y());
  }
}

// One dot per column, computed in extended precision and stored as doubles
// step by step, as the picture has always been drawn.
void DrawSine(TBitmap& Bitmap) {
  constexpr long double pi = 3.141592653589793238462643383279502884L;
  const int W = Bitmap.Width();
  const int H = Bitmap.Height();
  const long double halfHeight = static_cast<long double>(H) / 2;
  for (int x = 0; x < W; ++x) {
    const double a = static_cast<double>((static_cast<long double>(x) / W) * 2 * pi);
    const double s = static_cast<double>(std::sin(static_cast<long double>(a)));
    const double p = static_cast<double>(halfHeight * s);
    const double y = static_cast<double>(halfHeight - p);
    const int row = static_cast<int>(std::trunc(y));
    Bitmap.Canvas().SetPixel(x, row, Colors::clLime);
  }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
  InitPelorin2Pictures();
  setupUi(this);
  CreateComponents();
  Loaded();
  DoCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
  sHintManager1 = new TsHintManager(this);
  sHintManager1->setObjectName(QStringLiteral("sHintManager1"));
  sHintManager1->SetColorStart(Colors::FromTColor(0x2C848D));
  sHintManager1->SetColorStop(Colors::clWhite);
  sHintManager1->SetBorderColor(Colors::FromTColor(0xFF8080));
  sHintManager1->SetShadowOffset(11);
  sHintManager1->SetShadowBlur(3);
  sHintManager1->SetShadowTransparency(51);
  sHintManager1->SetMarginH(8);
  sHintManager1->SetMarginV(5);
  QFont hintFont(QStringLiteral("MS Sans Serif"));
  hintFont.setBold(true);
  hintFont.setPixelSize(11);
  sHintManager1->SetFont(hintFont);
  sHintManager1->SetFontColor(Colors::clBlack);
  sHintManager1->SetPauseHide(7000);
  sHintManager1->Apply(this);

  // ToneGen1 belongs here, between the hint manager and the timer: created
  // with FComponents as its owner, then given its stored values.

  Timer1 = new TTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->SetEnabled(false);
  Timer1->SetInterval(10);
  connect(Timer1, SIGNAL(Timer()), this, SLOT(Timer1Timer()));
}

// Start-up, dragging, the top bar.

void TForm1::FormCreate() { FDragActive = false; }

void TForm1::DragStart(Qt::MouseButton Button, int X, int Y) {
  if (Button != Qt::LeftButton) return;
  FDragActive = true;
  FDragStartX = X;
  FDragStartY = Y;
  // Where the system places the windows, it moves this one with the pointer.
  StartSystemMove();
}

void TForm1::DragStep(int X, int Y) {
  if (!FDragActive) return;
  SetLeft(Left() + X - FDragStartX);
  SetTop(Top() + Y - FDragStartY);
}

void TForm1::DragEnd() { FDragActive = false; }

void TForm1::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) { DragStart(Button, X, Y); }
void TForm1::FormMouseMove(Qt::KeyboardModifiers, int X, int Y) { DragStep(X, Y); }
void TForm1::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DragEnd(); }
void TForm1::Panel1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) { DragStart(Button, X, Y); }
void TForm1::Panel1MouseMove(Qt::KeyboardModifiers, int X, int Y) { DragStep(X, Y); }
void TForm1::Panel1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DragEnd(); }

void TForm1::SpeedButton4Click() { Form2->ShowModal(); }

void TForm1::SpeedButton2Click() { Form1->showMinimized(); }

void TForm1::SpeedButton1Click() { close(); }

// The extra panel and the waveform pictures.

void TForm1::SpeedButton5Click() {
  const int w = width();
  if (w >= kWidenedFrom) {
    Controls::SetWidth(this, w - kExtraWidth);
    SpeedButton5->setToolTip(kHintExtra);
  } else {
    Controls::SetWidth(this, w + kExtraWidth);
    SpeedButton5->setToolTip(kHintHide);
  }
  if (width() >= kWidenedFrom) {
    Controls::SetWidth(iLedBar3, 495);
    Controls::SetWidth(Bevel3, 498);
  } else {
    Controls::SetWidth(iLedBar3, 212);
    Controls::SetWidth(Bevel3, 214);
  }
  RedrawSelectedWaveform();
}

void TForm1::SpeedButton8Click() {
  Controls::SetWidth(this, width() - kExtraWidth);
  Controls::SetWidth(iLedBar3, 212);
  Controls::SetWidth(Bevel3, 214);
}

void TForm1::RedrawSelectedWaveform() {
  if (RadioButton1->isChecked()) RadioButton1Click();
  if (RadioButton2->isChecked()) RadioButton2Click();
  if (RadioButton3->isChecked()) RadioButton3Click();
  if (RadioButton4->isChecked()) RadioButton4Click();
  if (RadioButton5->isChecked()) RadioButton5Click();
}

// With Image3 hidden first, Image2 fills Panel7 when its size is read.
TBitmap& TForm1::NewWaveformBitmap() {
  Image3->hide();
  Image2->show();
  TBitmap& bitmap = Image2->NewBitmap();
  Image2->Canvas().SetBrushColor(Colors::clBlack);
  bitmap.SetWidth(Image2->width());
  bitmap.SetHeight(Image2->height());
  return bitmap;
}

void TForm1::RadioButton1Click() { DrawSine(NewWaveformBitmap()); }

void TForm1::RadioButton2Click() { DrawSegments(NewWaveformBitmap().Canvas(), Colors::clAqua, kSawtooth); }

void TForm1::RadioButton3Click() { DrawSegments(NewWaveformBitmap().Canvas(), Colors::clRed, kSquare); }

void TForm1::RadioButton4Click() { DrawSegments(NewWaveformBitmap().Canvas(), Colors::clYellow, kTriangle); }

void TForm1::RadioButton5Click() {
  Image2->hide();
  Image3->show();
}

void TForm1::RadioButton1MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton1Click(); }
void TForm1::RadioButton2MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton2Click(); }
void TForm1::RadioButton3MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton3Click(); }
void TForm1::RadioButton4MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton4Click(); }
void TForm1::RadioButton5MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton5Click(); }

// Start and stop, knobs, running bar: empty stubs until the controller is built.
void TForm1::LbButton1Click() {}
void TForm1::LbButton2Click() {}
void TForm1::iKnob1PositionChangeUser() {}
void TForm1::iKnob2PositionChangeUser() {}
void TForm1::Timer1Timer() {}

// Typed values and sounding time: empty stubs until they are built.
void TForm1::SpeedButton6Click() {}
void TForm1::SpeedButton7Click() {}
void TForm1::Edit1KeyPress(QChar&) {}
void TForm1::Edit2KeyPress(QChar&) {}
void TForm1::Edit3KeyPress(QChar&) {}
void TForm1::Edit1Exit() {}
void TForm1::Edit2Exit() {}
void TForm1::Edit3Exit() {}
void TForm1::BitBtn2Click() {}
void TForm1::BitBtn3Click() {}
void TForm1::CheckBox1Click() {}

// Sub-ranges and bar hints: empty stubs until they are built.
void TForm1::SpeedButton3Click() {}
void TForm1::ComboBox1Change() {}
void TForm1::iLedBar1MouseMove(Qt::KeyboardModifiers, int, int) {}
void TForm1::iLedBar2MouseMove(Qt::KeyboardModifiers, int, int) {}
void TForm1::iLedBar3MouseMove(Qt::KeyboardModifiers, int, int) {}
