// Speed buttons and bitmap buttons.
#pragma once
#include <QPushButton>
#include <QToolButton>

// TSpeedButton: a button with a picture (icon), a caption (text) or both,
// that never takes the keyboard focus, so pressing it leaves the focused
// control where it is. Flat (autoRaise) shows its edge only under the pointer.
// Properties: Flat (bool, false). Signals: clicked() when the left button
// comes up over it. A press that a modal window takes (Controls::MouseTaken)
// ends without a click, as on the other buttons.
class TSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  bool Flat() const { return autoRaise(); }
  void SetFlat(bool Value) { setAutoRaise(Value); }

 protected:
  bool event(QEvent* event) override;

 private:
  void UpdateStyle();
};

// TBitBtn: a push button with a picture. A left press takes the keyboard
// focus at once (so the control that had it hears its focus-out first) and
// the click follows when the button comes up over it; Space on the focused
// button clicks it. Signals: clicked().
class TBitBtn : public QPushButton {
  Q_OBJECT

 public:
  explicit TBitBtn(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};
