// Edit boxes, combo boxes, check boxes, radio buttons, group boxes and labels.
#pragma once
#include <QCheckBox>
#include <QChar>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "Controls.h"

// TEdit: a one-line edit box.
//
// Properties: Color (QColor, white: the ground), BevelKind
// (Controls::TBevelKind, bkNone; bkFlat: a one-pixel flat edge instead of
// the style's frame).
// Signals:
//   Exit()  the keyboard focus moved from the box to another control of the
//     same window (not when the window itself lost the focus or a menu opened)
//   KeyPress(QChar& key)  each typed character before the box takes it; a
//     handler that sets key to QChar(0) keeps it out of the box
class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(Controls::TBevelKind BevelKind READ BevelKind WRITE SetBevelKind)

 public:
  explicit TEdit(QWidget* parent = nullptr);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  Controls::TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(Controls::TBevelKind Value);

 signals:
  void Exit();
  void KeyPress(QChar& key);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FColor{Qt::white};
  Controls::TBevelKind FBevelKind = Controls::bkNone;
};

// TComboBox: a drop-down list.
//
// Properties: Color (QColor, white), Style (Controls::TComboBoxStyle,
// csDropDown; csDropDownList: picked from, never typed into), CharCase
// (Controls::TEditCharCase, ecNormal: the item texts are shown and read in
// that case), ItemHeight (int, 0: the style's own; the height of one item of
// the dropped-down list).
// Signals: Change()  the user changed the selected item (by the list, the
// arrow keys or the wheel); never for a selection made by code.
class TComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(Controls::TComboBoxStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

 public:
  explicit TComboBox(QWidget* parent = nullptr);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  Controls::TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(Controls::TComboBoxStyle Value);
  Controls::TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(Controls::TEditCharCase Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  // The selected item's text (empty while none is selected).
  QString Text() const { return currentText(); }

 signals:
  void Change();

 private:
  void ApplyCharCase();

  QColor FColor{Qt::white};
  Controls::TComboBoxStyle FStyle = Controls::csDropDown;
  Controls::TEditCharCase FCharCase = Controls::ecNormal;
  int FItemHeight = 0;
  bool FIndexChanged = false;
};

// TCheckBox. Signals: Click()  on every change of its check state.
class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr);

 signals:
  void Click();
};

// TRadioButton; those of one parent exclude one another.
// Signals:
//   Click()  the button became selected (by the user or by code)
//   MouseMove(Qt::KeyboardModifiers shift, int x, int y)  every move of the
//     pointer over the button, with or without a button held
class TRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit TRadioButton(QWidget* parent = nullptr);

 signals:
  void Click();
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

// TGroupBox: a framed, captioned group; a press on its surface stays there.
class TGroupBox : public Controls::KeepsPointer<QGroupBox> {
  Q_OBJECT

 public:
  explicit TGroupBox(QWidget* parent = nullptr);
};

// TLabel: a caption on its parent's ground; a press on it stays there.
class TLabel : public Controls::KeepsPointer<QLabel> {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);
};
