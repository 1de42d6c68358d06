// The main window of Pelorin2: the generator front panel.
#pragma once
#include <cstdint>

#include "Component.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ToneGen.h"
#include "sHintManager.h"
#include "ui_Unit1.h"

// The controls come from the stored layout Unit1.ui (Ui::TForm1, whose
// members are the published references); the handlers are the slots below,
// bound there by name. The non-visual components follow the controls.
class TForm1 : public TForm, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  TsHintManager* sHintManager1 = nullptr;
  TToneGen* ToneGen1 = nullptr;
  TTimer* Timer1 = nullptr;

  // Own fields, zero when the window is created.
  bool FDragActive = false;
  int32_t FDragStartX = 0;
  int32_t FDragStartY = 0;
  int32_t FSignalLevel = 0;
  int32_t FSignalFrequency = 0;

 public slots:
  // Start-up, dragging, the top bar.
  void FormCreate();
  void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void FormMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Panel1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Panel1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void Panel1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void SpeedButton4Click();
  void SpeedButton2Click();
  void SpeedButton1Click();

  // The extra panel and the waveform pictures.
  void SpeedButton5Click();
  void SpeedButton8Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void RadioButton4Click();
  void RadioButton5Click();
  void RadioButton1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void RadioButton2MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void RadioButton3MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void RadioButton4MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void RadioButton5MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

  // Start and stop, knobs, running bar.
  void LbButton1Click();
  void LbButton2Click();
  void iKnob1PositionChangeUser();
  void iKnob2PositionChangeUser();
  void Timer1Timer();

  // Typed values and sounding time.
  void SpeedButton6Click();
  void SpeedButton7Click();
  void Edit1KeyPress(QChar& Key);
  void Edit2KeyPress(QChar& Key);
  void Edit3KeyPress(QChar& Key);
  void Edit1Exit();
  void Edit2Exit();
  void Edit3Exit();
  void BitBtn2Click();
  void BitBtn3Click();
  void CheckBox1Click();

  // Sub-ranges and bar hints.
  void SpeedButton3Click();
  void ComboBox1Change();
  void iLedBar1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void iLedBar2MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void iLedBar3MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

 private:
  // The non-visual components, in stored order, after the controls.
  void CreateComponents();
  // Owner of the window's components (TComponent); destroyed with the window.
  TComponent FComponents;

  // The start road and the frequency knob copy the extra panel's choices
  // into ToneGen1; the start road also redraws the waveform picture.
  void TakeChoiceButtons(bool RedrawPicture);
  // Last step of both knobs: stop, and restart unless the start button's
  // state matches the endless choice.
  void Replay();
  // A typed value's text as a whole number; on failure the box gets "0" and
  // the warning is shown.
  bool TypedValue(TEdit* Box, const char* Warning, int32_t& Value);
  // What happens when the focus leaves a box: a number above Limit becomes
  // the limit (and moves Knob, then Bar and Display, when given).
  void CheckTypedValue(TEdit* Box, int32_t Limit, const char* Warning, TiKnob* Knob, TiLedBar* Bar,
                       TiSevenSegmentAnalog* Display);
  void MoveKnobAndDisplays(TiKnob* Knob, TiLedBar* Bar, TiSevenSegmentAnalog* Display, int32_t Value);
  // Shows or hides a type-in pair; returns whether it is shown now.
  bool ToggleTypeIn(TEdit* Box, QWidget* ApplyButton, QWidget* Toggle);

  void DragStart(Qt::MouseButton Button, int X, int Y);
  void DragStep(int X, int Y);
  void DragEnd();
  void RedrawSelectedWaveform();
  TBitmap& NewWaveformBitmap();
};

extern TForm1* Form1;
