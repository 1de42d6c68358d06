/*
 * Adapts Qt's standard input controls to the properties and signals that the stored layouts and
 * their windows use. Colours are written into each widget's palette, and Qt's own events and
 * signals are filtered before they go out as Exit, KeyPress, Change, Click or MouseMove. Typed
 * text reaches an edit box by two ways, key events and input method events, and both offer each
 * character to KeyPress before QLineEdit sees it.
 */
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace Controls;

namespace {

void SetGround(QWidget* Widget, QPalette::ColorRole Role, const QColor& Colour) {
  QPalette palette = Widget->palette();
  palette.setColor(Role, Colour);
  Widget->setPalette(palette);
}

// Items of a fixed height in a dropped-down list.
class FixedHeightDelegate final : public QStyledItemDelegate {
 public:
  // Height is kept by reference, so a later SetItemHeight reaches the delegate without a new one
  // being made. It must therefore be a lasting variable, never a temporary. At 0 the style's own
  // height stands.
  FixedHeightDelegate(const int& Height, QObject* parent) : QStyledItemDelegate(parent), FHeight(Height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (FHeight > 0) size.setHeight(FHeight);
    return size;
  }

 private:
  const int& FHeight;
};

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::SetColor(const QColor& Value) {
  FColor = Value;
  SetGround(this, QPalette::Base, Value);
}

void TEdit::SetBevelKind(TBevelKind Value) {
  FBevelKind = Value;
  update();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit Exit();
}

// Delete is an editing key, not a typed character, though Qt gives it one.
void TEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Keys without text, such as the arrows, go straight to QLineEdit. The text of one character may
  // also be a control character, so a handler that drops all but digits can stop keys such as
  // Enter too.
  if (typed.size() == 1 && event->key() != Qt::Key_Delete) {
    QChar key = typed.front();
    // The handler gets a reference to the local key and must be connected directly, since its
    // answer is read as soon as emit returns.
    emit KeyPress(key);
    if (key.isNull()) {
      event->accept();
      return;
    }
    if (key != typed.front()) {
      // The text of an event is replaced by sending a new one with the same key and modifiers. A
      // handler that turns a comma into a point makes the box insert the point.
      QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key));
      QLineEdit::keyPressEvent(&changed);
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

// Text composed by an input method is typed too, one character at a time.
void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  // Nothing is committed while a composition is still under way; such an event only updates the
  // preview text and passes unchanged.
  if (committed.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QString kept;
  for (QChar c : committed) {
    emit KeyPress(c);
    if (!c.isNull()) kept += c;
  }
  // The replacement range is carried over even if every character was dropped. With a handler that
  // refuses digits, "a1b" is committed as "ab".
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
}

// A flat box: the style's frame is painted over with the box's colour and
// one flat line. (Without a frame Qt's style sheet style leaves the ground
// unpainted.)
void TEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (FBevelKind != bkFlat) return;
  QPainter painter(this);
  const QRect r = rect();
  const QBrush ground = palette().brush(QPalette::Base);
  constexpr int ring = 3;
  painter.fillRect(QRect(r.left(), r.top(), r.width(), ring), ground);
  // QRect's bottom() is the last row inside, hence the + 1: at a height of 20 the strip starts at
  // 17 and covers rows 17 to 19.
  painter.fillRect(QRect(r.left(), r.bottom() - ring + 1, r.width(), ring), ground);
  painter.fillRect(QRect(r.left(), r.top(), ring, r.height()), ground);
  painter.fillRect(QRect(r.right() - ring + 1, r.top(), ring, r.height()), ground);
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut by
  // one to keep the right and bottom edges in view.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new FixedHeightDelegate(FItemHeight, this));
  // A change the user makes is a new index followed by activated(); a write
  // by code (the stored "no item" included) raises nothing.
  connect(this, &QComboBox::currentIndexChanged, this, [this] { FIndexChanged = true; });
  connect(this, &QComboBox::activated, this, [this] {
    if (!FIndexChanged) return;
    FIndexChanged = false;
    emit Change();
  });
}

void TComboBox::SetColor(const QColor& Value) {
  FColor = Value;
  // Styles as a rule draw an editable box with the Base role and one that is only picked from with
  // Button, so both get the colour.
  SetGround(this, QPalette::Base, Value);
  SetGround(this, QPalette::Button, Value);
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  setEditable(Value != csDropDownList);
}

void TComboBox::SetCharCase(TEditCharCase Value) {
  FCharCase = Value;
  ApplyCharCase();
}

void TComboBox::SetItemHeight(int Value) {
  FItemHeight = Value;
  // The view keeps the item sizes it has worked out; a new layout makes it ask the delegate again.
  view()->doItemsLayout();
}

void TComboBox::ApplyCharCase() {
  if (FCharCase == ecNormal) return;
  // The stored texts themselves are rewritten, and the former case is not kept: "Red" becomes
  // "RED" and stays so if ecNormal is set later.
  for (int i = 0; i < count(); ++i) {
    const QString text = itemText(i);
    setItemText(i, FCharCase == ecLowerCase ? text.toLower() : text.toUpper());
  }
}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, &TCheckBox::Click);
}

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) {
  setMouseTracking(true);
  connect(this, &QRadioButton::toggled, this, [this](bool checked) {
    // Selecting one button of a group also toggles the former one off; passing on only the checked
    // side gives a single Click for the switch.
    if (checked) emit Click();
  });
}

void TRadioButton::mouseMoveEvent(QMouseEvent* event) {
  QRadioButton::mouseMoveEvent(event);
  // The base class may leave a move unaccepted, and Qt would then offer it to the parent as well.
  event->accept();
  const QPoint at = event->position().toPoint();
  emit MouseMove(event->modifiers(), at.x(), at.y());
}

TGroupBox::TGroupBox(QWidget* parent) : KeepsPointer(parent) {}

TLabel::TLabel(QWidget* parent) : KeepsPointer(parent) {}
