/*
 * Drives the generator panel. Knobs, typed boxes and the sub-range list set FSignalFrequency and
 * FSignalLevel, and the start button hands these to ToneGen1 together with the chosen wave,
 * resolution, channels and duration. Two pieces of state steer the handlers: a disabled LbButton1
 * means an endless tone was started and not yet stopped, and ToneGen1's loop flag tells whether
 * the strip below the panels was opened. Whether the extra panel is open is read from the window's
 * width. The wave pictures follow the hovered radio button as well as the chosen one.
 */
#include "Unit1.h"

#include <QFile>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "Controls.h"
#include "MessageBox.h"
#include "Pelorin2.h"
#include "StoredForm.h"
#include "SysUtils.h"
#include "Unit2.h"

TForm1* Form1 = nullptr;

namespace {

const QString kHintExtra = QStringLiteral("Дополнительно");
const QString kHintHide = QStringLiteral("Скрыть");
const QString kHintTypeIn = QStringLiteral("Задать дискретно");
const QString kHintSubRange = QStringLiteral("Выбрать поддиапазон регулятора частоты");

// The warning boxes of the typed values: the application's modal box, an OK
// button and no icon.
const char kWarningCaption[] = "Внимание!";
const char kFrequencyWarning[] = "Введите значение частоты сигнала.";
const char kLevelWarning[] = "Введите значение уровня громкости.";
const char kDurationWarning[] = "Введите время звучания сигнала в миллисекундах.";

// The frequency and duration limits both lie below 32767, so a value within them passes through
// Low16 unchanged.
constexpr int32_t kFrequencyLimit = 20000;
constexpr int32_t kLevelLimit = 100;
constexpr int32_t kDurationLimit = 30000;

// An endless tone is this long and loops; the running strip shows below the
// 650-pixel panels while it sounds.
constexpr int16_t kEndlessDuration = 1000;
constexpr int kStripHeight = 50;

const QColor kStartFace = Colors::FromTColor(0xDFFFDD);

// Knob positions become whole numbers to the nearest, ties to the even
// neighbour (the default rounding mode).
int32_t RoundToEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

// The component's properties are signed 16-bit: they get the low 16 bits.
int16_t Low16(int32_t Value) { return static_cast<int16_t>(static_cast<uint16_t>(Value)); }

// Only Backspace and the decimal digits reach the boxes.
void KeepDigits(QChar& Key) {
  if (Key != QChar(8) && (Key < QLatin1Char('0') || Key > QLatin1Char('9'))) Key = QChar(0);
}

// One choice of ComboBox1. The text is the lookup key, so it must equal the list item's text
// exactly; min and max become the range of iKnob1.
struct SubRange {
  const char* text;
  double min, max;
  bool refresh;  // the bar, the display and Edit1 follow the knob
};
constexpr SubRange kSubRanges[] = {
    {"весь диапазон", 0, 20000, false},
    {"0 - 10 гц", 0, 10, false},
    {"10 - 100 гц", 10, 100, true},
    {"100 - 1000 гц", 100, 1000, true},
    {"1000 - 3000 гц", 1000, 3000, true},
    {"3000 - 5000 гц", 3000, 5000, true},
    {"5000 - 7000 гц", 5000, 7000, true},
    {"7000 - 10000 гц", 7000, 10000, true},
    {"10000 - 12000 гц", 10000, 12000, true},
    {"12000 - 15000 гц", 12000, 15000, true},
    {"15000 - 17000 гц", 15000, 17000, true},
    {"17000 - 20000 гц", 17000, 20000, true},
};

// ToneGen1's stored values, embedded with the pictures.
std::string StoredToneGen() {
  QFile file(QStringLiteral(":/Unit1.tonegen"));
  // Thrown out of TForm1's constructor, because the form cannot work without ToneGen1.
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the stored values of ToneGen1 are missing");
  return file.readAll().toStdString();
}

// The window is widened by this much to show the extra panel; 400 lies
// between the narrow and the widened width.
constexpr int kExtraWidth = 305;
constexpr int kWidenedFrom = 400;

struct Segment {
  QPoint from, to;
};

// These are fixed pixel positions, not scaled to the bitmap. y grows downwards, so 90 is the foot
// of the wave and 10 its top.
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
    // One full period spans the width. For a 200 by 100 bitmap, x = 0 gives sine 0 and the middle
    // row 50, and x = 50 gives sine 1 and row 0, the top.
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
  // The order matters: the resources must be registered before anything reads them, and the
  // controls must exist before CreateComponents applies the hints to the form and the handlers
  // start using them.
  InitPelorin2Pictures();
  setupUi(this);
  CreateComponents();
  Loaded();
  DoCreate();
}

// Unbound from its controls first: taking the window down can move the
// focus, and no exit check may run on half-destroyed controls.
TForm1::~TForm1() {
  // The search is recursive, so controls nested in panels are covered too. Only connections that
  // lead to this form are cut.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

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

  // Created, then loaded in stored order: the device volume goes to full,
  // then left silent, then silent.
  ToneGen1 = dynamic_cast<TToneGen*>(ReadStoredForm(StoredToneGen(), &FComponents));

  // Starts disabled, since only an endless tone runs the bar. At 10 ms a tick, 100 ticks carry the
  // bar once round in about the 1000 ms of one endless block.
  Timer1 = new TTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->SetEnabled(false);
  Timer1->SetInterval(10);
  connect(Timer1, SIGNAL(Timer()), this, SLOT(Timer1Timer()));
}

// Start-up, dragging, the top bar.

void TForm1::FormCreate() { FDragActive = false; }

void TForm1::DragStart(Qt::MouseButton Button, int X, int Y) {
  // Only the left button begins a drag, though the release of any button ends it through DragEnd.
  if (Button != Qt::LeftButton) return;
  FDragActive = true;
  FDragStartX = X;
  FDragStartY = Y;
  // Where the system places the windows, it moves this one with the pointer.
  StartSystemMove();
}

void TForm1::DragStep(int X, int Y) {
  if (!FDragActive) return;
  // X and Y are measured inside the moving window, so the distance from the start point is exactly
  // the move still to make. Pressed at 40 and now at 45, the window goes 5 to the right, which
  // puts the pointer back at 40; the start point therefore stays unchanged during the drag.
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

// Form2 is created after Form1, so this relies on both CreateForm calls in RunPelorin2 having
// finished.
void TForm1::SpeedButton4Click() { Form2->ShowModal(); }

void TForm1::SpeedButton2Click() { Form1->showMinimized(); }

void TForm1::SpeedButton1Click() { close(); }

// The extra panel and the waveform pictures.

void TForm1::SpeedButton5Click() {
  // The width alone decides the direction: a window 300 wide grows to 605, and the next click
  // finds 605, at least 400, and takes it back to 300.
  const int w = width();
  if (w >= kWidenedFrom) {
    Controls::SetWidth(this, w - kExtraWidth);
    SpeedButton5->setToolTip(kHintExtra);
  } else {
    Controls::SetWidth(this, w + kExtraWidth);
    SpeedButton5->setToolTip(kHintHide);
  }
  // The width is read afresh, because the bar and its bevel must fit the window as it is after the
  // change.
  if (width() >= kWidenedFrom) {
    Controls::SetWidth(iLedBar3, 495);
    Controls::SetWidth(Bevel3, 498);
  } else {
    Controls::SetWidth(iLedBar3, 212);
    Controls::SetWidth(Bevel3, 214);
  }
  // The bitmap is made at Image2's current size, so the picture is drawn anew after the layout has
  // changed.
  RedrawSelectedWaveform();
}

void TForm1::SpeedButton8Click() {
  // Subtracts without testing the width, so it presupposes a widened window.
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
  // Each call begins a new bitmap, so no trace of the previous wave remains. The callers draw into
  // it at once and do not keep the reference.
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
  // Noise has no computed curve; the ready picture in Image3 takes the place of Image2.
  Image2->hide();
  Image3->show();
}

// Hovering over a choice previews its picture without selecting it or changing ToneGen1. The
// preview stays until another handler draws, for example the start button through
// TakeChoiceButtons.
void TForm1::RadioButton1MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton1Click(); }
void TForm1::RadioButton2MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton2Click(); }
void TForm1::RadioButton3MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton3Click(); }
void TForm1::RadioButton4MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton4Click(); }
void TForm1::RadioButton5MouseMove(Qt::KeyboardModifiers, int, int) { RadioButton5Click(); }

// Start and stop, knobs, running bar.

void TForm1::TakeChoiceButtons(bool RedrawPicture) {
  // Ties each radio button to its wave and to the handler that draws it, so a new wave needs one
  // row here and a line in RedrawSelectedWaveform.
  const struct {
    TRadioButton* button;
    TTGWave wave;
    void (TForm1::*draw)();
  } waves[] = {
      {RadioButton1, tgSine, &TForm1::RadioButton1Click},     {RadioButton2, tgSawtooth, &TForm1::RadioButton2Click},
      {RadioButton3, tgSquare, &TForm1::RadioButton3Click},   {RadioButton4, tgTriangle, &TForm1::RadioButton4Click},
      {RadioButton5, tgNoise, &TForm1::RadioButton5Click},
  };
  for (const auto& w : waves) {
    if (!w.button->isChecked()) continue;
    ToneGen1->SetWaveform(w.wave);
    // Start asks for this because hovering may have left another wave's picture on show; the
    // frequency knob passes false and leaves the picture alone.
    if (RedrawPicture) (this->*w.draw)();
  }
  if (RadioButton6->isChecked()) ToneGen1->SetResolution(tg8Bit);
  if (RadioButton7->isChecked()) ToneGen1->SetResolution(tg16Bit);
  if (RadioButton8->isChecked()) ToneGen1->SetStereo(false);
  if (RadioButton9->isChecked()) ToneGen1->SetStereo(true);
}

void TForm1::LbButton1Click() {
  TakeChoiceButtons(true);
  // An endless start disables LbButton1 until LbButton2Click enables it again. Replay and the two
  // apply buttons read that state, and it also keeps the strip from being added twice. A timed
  // start leaves LbButton1 enabled, so it can be pressed again.
  if (CheckBox1->isChecked()) {
    ToneGen1->SetDuration(kEndlessDuration);
    ToneGen1->SetLoop(true);
    LbButton2->setEnabled(true);
    LbButton1->setEnabled(false);
    LbButton1->SetColor(Colors::clGray);
    LbButton2->SetColor(Colors::clMaroon);
  } else {
    int32_t duration = 0;
    // A refused duration ends the start before Play, although the wave, resolution and channels
    // have been passed on by then.
    if (!TypedValue(Edit3, kDurationWarning, duration)) return;
    ToneGen1->SetDuration(Low16(duration));
    ToneGen1->SetLoop(false);
    LbButton2->setEnabled(true);
  }
  // The stored values are passed on at every start, since changes made while no endless tone runs
  // may have reached only the fields.
  ToneGen1->SetFrequency(Low16(FSignalFrequency));
  ToneGen1->SetRightVolume(Low16(FSignalLevel));
  ToneGen1->SetLeftVolume(Low16(FSignalLevel));
  ToneGen1->Play();
  if (width() >= kWidenedFrom) {
    Controls::SetWidth(iLedBar3, 500);
    Controls::SetWidth(Bevel3, 500);
  } else {
    Controls::SetWidth(iLedBar3, 212);
    Controls::SetWidth(Bevel3, 214);
  }
  if (ToneGen1->Loop()) {
    // LbButton2Click takes off the same height under the same loop flag, so the two must change
    // together.
    Controls::SetHeight(this, height() + kStripHeight);
    Timer1->SetEnabled(true);
  }
}

void TForm1::LbButton2Click() {
  ToneGen1->Stop();
  LbButton2->setEnabled(false);
  LbButton1->setEnabled(true);
  iLedBar3->SetPosition(0);
  LbButton1->SetColor(kStartFace);
  LbButton2->SetColor(Colors::clWhite);
  // The loop flag still has the value given at the start, whatever CheckBox1 says by now, so the
  // strip is removed only if that start opened it.
  if (ToneGen1->Loop()) {
    Controls::SetHeight(this, height() - kStripHeight);
    Timer1->SetEnabled(false);
  }
}

// Stop only when the start button's state equals the endless choice: an idle
// panel with endless chosen waits for its start, and an endless tone with
// timed chosen falls silent. Otherwise the tone sounds again at once.
void TForm1::Replay() {
  // A running endless tone gives e false and c true, so it restarts. With timed chosen and
  // LbButton1 enabled, e is true and c false, so turning a knob sounds the tone even when nothing
  // was playing.
  const bool e = LbButton1->isEnabled();
  const bool c = CheckBox1->isChecked();
  ToneGen1->Stop();
  if (e != c) ToneGen1->Play();
}

void TForm1::iKnob1PositionChangeUser() {
  // The one rounded number feeds the field, the generator, the bar, the display and the box, so
  // they agree: 440.5 becomes 440 and 441.5 becomes 442. Everything is set before Replay, so the
  // tone restarts with the new settings.
  const int32_t n = RoundToEven(iKnob1->Position());
  FSignalFrequency = n;
  ToneGen1->SetFrequency(Low16(n));
  iLedBar1->SetPosition(n);
  iSevenSegmentAnalog1->SetValue(n);
  Edit1->setText(QString::number(n));
  TakeChoiceButtons(false);
  Replay();
}

void TForm1::iKnob2PositionChangeUser() {
  // Unlike the frequency knob, this does not take over the choice buttons, so a newly picked wave
  // waits for the next start or frequency change.
  const int32_t n = RoundToEven(iKnob2->Position());
  FSignalLevel = n;
  ToneGen1->SetRightVolume(Low16(n));
  ToneGen1->SetLeftVolume(Low16(n));
  iLedBar2->SetPosition(n);
  iSevenSegmentAnalog2->SetValue(n);
  Edit2->setText(QString::number(n));
  Replay();
}

void TForm1::Timer1Timer() {
  iLedBar3->SetPosition(iLedBar3->Position() + 1);
  // The bar moves in whole steps from the 0 that LbButton2Click leaves, so the exact comparison is
  // met: 99 goes to 100 and at once back to 0.
  if (iLedBar3->Position() == 100) iLedBar3->SetPosition(0);
}

// Typed values and sounding time.

bool TForm1::ToggleTypeIn(TEdit* Box, QWidget* ApplyButton, QWidget* Toggle) {
  // isHidden reports the box's own state even while a parent is invisible, which isVisible would
  // not. The result is true when the box has just been opened.
  if (!Box->isHidden()) {
    Box->hide();
    ApplyButton->hide();
    Toggle->setToolTip(kHintTypeIn);
    return false;
  }
  Box->show();
  ApplyButton->show();
  Toggle->setToolTip(kHintHide);
  return true;
}

void TForm1::SpeedButton6Click() {
  if (!ToggleTypeIn(Edit1, BitBtn2, SpeedButton6)) return;
  // A sub-range may still limit the knob, so opening the box restores the full range for the typed
  // frequency.
  iKnob1->SetPositionMin(0);
  iKnob1->SetPositionMax(kFrequencyLimit);
}

void TForm1::SpeedButton7Click() { ToggleTypeIn(Edit2, BitBtn3, SpeedButton7); }

void TForm1::Edit1KeyPress(QChar& Key) { KeepDigits(Key); }
void TForm1::Edit2KeyPress(QChar& Key) { KeepDigits(Key); }
void TForm1::Edit3KeyPress(QChar& Key) { KeepDigits(Key); }

bool TForm1::TypedValue(TEdit* Box, const char* Warning, int32_t& Value) {
  if (TryStrToInt(Box->text().toStdString(), Value)) return true;
  // Empty text, or a number beyond 2147483647, ends up here. The box gets its "0" before the modal
  // box opens, so an exit check set off by the loss of focus finds a valid number and does not
  // warn a second time.
  Box->setText(QStringLiteral("0"));
  MessageBoxA(static_cast<QWidget*>(this), Warning, kWarningCaption, MB_OK);
  return false;
}

void TForm1::CheckTypedValue(TEdit* Box, int32_t Limit, const char* Warning, TiKnob* Knob, TiLedBar* Bar,
                             TiSevenSegmentAnalog* Display) {
  int32_t n = 0;
  if (!TypedValue(Box, Warning, n)) return;
  // A value within the limit changes nothing here; it waits for the apply button or, for the
  // duration, the start. A frequency of 25000 becomes 20000 in the box, and the knob, bar and
  // display move there, while FSignalFrequency is not assigned. Edit3 has no knob, so only its
  // text is corrected.
  if (n <= Limit) return;
  Box->setText(QString::number(Limit));
  if (!TypedValue(Box, Warning, n) || !Knob) return;
  MoveKnobAndDisplays(Knob, Bar, Display, n);
}

// The bar and the display show what the knob took of the value.
void TForm1::MoveKnobAndDisplays(TiKnob* Knob, TiLedBar* Bar, TiSevenSegmentAnalog* Display, int32_t Value) {
  Knob->SetPosition(Value);
  Bar->SetPosition(Knob->Position());
  Display->SetValue(Knob->Position());
}

void TForm1::Edit1Exit() {
  CheckTypedValue(Edit1, kFrequencyLimit, kFrequencyWarning, iKnob1, iLedBar1, iSevenSegmentAnalog1);
}

void TForm1::Edit2Exit() { CheckTypedValue(Edit2, kLevelLimit, kLevelWarning, iKnob2, iLedBar2, iSevenSegmentAnalog2); }

void TForm1::Edit3Exit() { CheckTypedValue(Edit3, kDurationLimit, kDurationWarning, nullptr, nullptr, nullptr); }

void TForm1::BitBtn2Click() {
  // The full range comes before the value, so a sub-range chosen earlier does not confine the
  // knob; it stays in force even if the text is then refused.
  iKnob1->SetPositionMin(0);
  iKnob1->SetPositionMax(kFrequencyLimit);
  int32_t n = 0;
  if (!TypedValue(Edit1, kFrequencyWarning, n)) return;
  FSignalFrequency = n;
  MoveKnobAndDisplays(iKnob1, iLedBar1, iSevenSegmentAnalog1, n);
  // An enabled LbButton1 means no endless tone is running, so the value is only kept for the next
  // start.
  if (LbButton1->isEnabled()) return;
  ToneGen1->SetFrequency(Low16(FSignalFrequency));
  ToneGen1->Stop();
  ToneGen1->Play();
}

void TForm1::BitBtn3Click() {
  int32_t n = 0;
  if (!TypedValue(Edit2, kLevelWarning, n)) return;
  FSignalLevel = n;
  MoveKnobAndDisplays(iKnob2, iLedBar2, iSevenSegmentAnalog2, n);
  // As with the frequency, only a running endless tone is restarted; both channels get the same
  // level.
  if (LbButton1->isEnabled()) return;
  ToneGen1->SetRightVolume(Low16(FSignalLevel));
  ToneGen1->SetLeftVolume(Low16(FSignalLevel));
  ToneGen1->Stop();
  ToneGen1->Play();
}

// Flips the box rather than reading CheckBox1, so the two must start out in agreement and each
// change must arrive exactly once.
void TForm1::CheckBox1Click() { Edit3->setEnabled(!Edit3->isEnabled()); }

// Sub-ranges and bar hints.

void TForm1::SpeedButton3Click() {
  if (ComboBox1->isHidden()) {
    Panel5->show();
    SpeedButton3->setToolTip(kHintHide);
    ComboBox1->show();
  } else {
    Panel5->hide();
    SpeedButton3->setToolTip(kHintSubRange);
    ComboBox1->hide();
  }
}

void TForm1::ComboBox1Change() {
  // The texts in the table differ, so at most one row applies, and a text without a row leaves
  // everything as it was.
  for (const SubRange& row : kSubRanges) {
    if (ComboBox1->Text() != QString::fromUtf8(row.text)) continue;
    iKnob1->SetPositionMin(row.min);
    iKnob1->SetPositionMax(row.max);
    // The range is set first, so the knob can take the new lower end. Choosing 100 to 1000 puts
    // the knob, bar, display, Edit1 and FSignalFrequency at 100.
    iKnob1->SetPosition(row.min);
    if (row.refresh) {
      iLedBar1->SetPosition(iKnob1->Position());
      iSevenSegmentAnalog1->SetValue(iKnob1->Position());
      Edit1->setText(QString::number(RoundToEven(iKnob1->Position())));
    }
    // ToneGen1 is not told here; LbButton1Click passes the field on at the next start.
    FSignalFrequency = RoundToEven(iKnob1->PositionMin());
  }
}

void TForm1::iLedBar1MouseMove(Qt::KeyboardModifiers, int, int) {
  // The hint is built while the pointer moves over the bar, so it shows the current frequency
  // without the other handlers having to update it.
  iLedBar1->setToolTip(QStringLiteral("Частота сигнала ") + QString::number(FSignalFrequency) +
                       QStringLiteral(" Гц."));
}

void TForm1::iLedBar2MouseMove(Qt::KeyboardModifiers, int, int) {
  iLedBar2->setToolTip(QStringLiteral("Уровень громкости ") + QString::number(FSignalLevel) + QStringLiteral("."));
}

void TForm1::iLedBar3MouseMove(Qt::KeyboardModifiers, int, int) {
  iLedBar3->setToolTip(QStringLiteral("Сигнал генератора включен. Частота сигнала ") +
                       QString::number(FSignalFrequency) + QStringLiteral(" Гц.  ") +
                       QStringLiteral("Уровень громкости сигнала ") + QString::number(FSignalLevel) +
                       QStringLiteral("."));
}
