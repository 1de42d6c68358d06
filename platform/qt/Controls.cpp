/*
 * Carries out the settings that widgets hold as properties, and the focus and mouse rules that the
 * controls share. Fonts and Loaded() calls go down the widget tree from a root, while alignment
 * handles one parent's direct children and reaches deeper only when a resized child aligns its
 * own. Width, height and visibility changes end in AlignControls, with the rectangle that
 * AlignRect gives. SurfaceMouse keeps the state of one held press from Press until the last
 * button's Release or Taken.
 */
#include "Controls.h"

#include <QFont>
#include <QMetaObject>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ExtCtrls.h"

namespace Controls {

namespace {

// A negative height is the character height; a positive one would count the
// internal leading too, which Qt's pixel size leaves out: near enough.
int PixelSize(const QVariant& Height) { return std::max(std::abs(Height.toInt()), 1); }

void ApplyOwnFont(QWidget* Widget) {
  const QVariant height = Widget->property("FontHeight");
  if (height.isValid()) {
    QFont font = Widget->font();
    font.setPixelSize(PixelSize(height));
    Widget->setFont(font);
  }
  // Cutting the six letters of "Height" off HotTrackFontHeight leaves HotTrackFont. The type check
  // passes over properties that merely end in Height and have no font beside them.
  for (const QByteArray& name : Widget->dynamicPropertyNames()) {
    if (!name.endsWith("Height") || name == "FontHeight") continue;
    const QByteArray fontName = name.left(name.size() - 6);
    const QVariant font = Widget->property(fontName.constData());
    if (font.metaType() != QMetaType::fromType<QFont>()) continue;
    QFont sized = font.value<QFont>();
    sized.setPixelSize(PixelSize(Widget->property(name.constData())));
    Widget->setProperty(fontName.constData(), sized);
  }
  const QVariant colour = Widget->property("FontColor");
  if (colour.isValid() && colour.value<QColor>().isValid()) {
    QPalette palette = Widget->palette();
    const QColor c = colour.value<QColor>();
    // The disabled group is left alone, so a disabled control still looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::WindowText, c);
      palette.setColor(group, QPalette::Text, c);
      palette.setColor(group, QPalette::ButtonText, c);
    }
    Widget->setPalette(palette);
  }
}

void ApplyTree(QWidget* Widget) {
  ApplyOwnFont(Widget);
  for (QObject* child : Widget->children())
    if (child->isWidgetType()) ApplyTree(static_cast<QWidget*>(child));
}

// A widget without the property counts as alNone, which no pass of AlignControls looks for, so it
// stays where it is.
TAlign AlignOf(const QWidget* Widget) {
  const QVariant align = Widget->property("Align");
  return align.isValid() ? static_cast<TAlign>(align.toInt()) : alNone;
}

}  // namespace

void ApplyStoredFonts(QWidget* Root) { ApplyTree(Root); }

void NotifyLoaded(QWidget* Root) {
  // Looked up first because invokeMethod warns about a method that does not exist, and most plain
  // widgets have no Loaded().
  if (Root->metaObject()->indexOfMethod("Loaded()") >= 0) QMetaObject::invokeMethod(Root, "Loaded");
  for (QObject* child : Root->children())
    if (child->isWidgetType()) NotifyLoaded(static_cast<QWidget*>(child));
}

// Each placed child takes its strip off free, so within a pass the order of the children decides
// who lies nearer the edge. Clients do not shrink free: several of them get the same rectangle.
void AlignControls(QWidget* Parent, const QRect& Client) {
  QRect free = Client;
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (QObject* object : Parent->children()) {
      if (!object->isWidgetType()) continue;
      auto* child = static_cast<QWidget*>(object);
      if (child->isHidden() || AlignOf(child) != pass) continue;
      QRect place;
      switch (pass) {
        case alTop:
          place = QRect(free.left(), free.top(), free.width(), child->height());
          free.setTop(free.top() + child->height());
          break;
        case alBottom:
          // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 49 and a child
          // 10 high, the child starts at 40 and free then ends at row 39.
          place = QRect(free.left(), free.bottom() + 1 - child->height(), free.width(), child->height());
          free.setBottom(free.bottom() - child->height());
          break;
        case alLeft:
          place = QRect(free.left(), free.top(), child->width(), free.height());
          free.setLeft(free.left() + child->width());
          break;
        case alRight:
          place = QRect(free.right() + 1 - child->width(), free.top(), child->width(), free.height());
          free.setRight(free.right() - child->width());
          break;
        default:
          place = free;
          break;
      }
      // Once the children need more room than there is, free has a negative size; the late ones
      // get size 0 instead.
      place.setWidth(std::max(place.width(), 0));
      place.setHeight(std::max(place.height(), 0));
      // An unchanged child is not touched, which spares its resize handling and that of everything
      // below it.
      if (child->geometry() != place) child->setGeometry(place);
    }
  }
}

namespace {

// Qt delays the resize event of a widget not on screen; the aligned children
// follow at once all the same. A window of fixed size is fixed at its new
// size: the window manager is told of it before the window changes.
void Resize(QWidget* Control, QSize Size) {
  // Equal minimum and maximum sizes mark a fixed window; resize() alone would be held to the old
  // size.
  if (Control->isWindow() && Control->minimumSize() == Control->maximumSize())
    Control->setFixedSize(Size);
  else
    Control->resize(Size);
  AlignControls(Control, AlignRect(Control));
}

}  // namespace

void SetWidth(QWidget* Control, int Value) { Resize(Control, QSize(Value, Control->height())); }
void SetHeight(QWidget* Control, int Value) { Resize(Control, QSize(Control->width(), Value)); }

QRect AlignRect(const QWidget* Parent) {
  if (auto* panel = qobject_cast<const TPanel*>(Parent)) return panel->AlignRect();
  return Parent->rect();
}

void RealignParent(QWidget* Control) {
  QWidget* parent = Control->parentWidget();
  if (parent) AlignControls(parent, AlignRect(parent));
}

bool TakeFocusForPress(QWidget* Control) {
  const auto loopRan = std::make_shared<bool>(false);
  // The queued call can run only when an event loop turns. setFocus delivers the focus-out before
  // it returns, so a flag already set after it means a loop ran inside. Otherwise the call runs
  // later, and the shared pointer keeps the flag alive until then.
  QMetaObject::invokeMethod(Control, [loopRan] { *loopRan = true; }, Qt::QueuedConnection);
  Control->setFocus(Qt::MouseFocusReason);
  return !*loopRan;
}

bool SurfaceMouse::Press(const QWidget* Owner, QMouseEvent* Event) {
  Event->accept();
  if (Owner->childAt(Event->position().toPoint())) return false;
  // While a press is held, a further button does not replace the one that Taken's caller will
  // report.
  if (!FPressedHere) FButton = Event->button();
  FPressedHere = true;
  FLast = Event->position().toPoint();
  return true;
}

bool SurfaceMouse::Move(const QWidget* Owner, QMouseEvent* Event) {
  Event->accept();
  const bool ours = FPressedHere || !Owner->childAt(Event->position().toPoint());
  if (ours) FLast = Event->position().toPoint();
  return ours;
}

bool SurfaceMouse::Release(const QWidget* Owner, QMouseEvent* Event) {
  Event->accept();
  const bool ours = FPressedHere || !Owner->childAt(Event->position().toPoint());
  if (ours) FLast = Event->position().toPoint();
  // buttons() no longer contains the button just released, so with two down the hold lasts until
  // the second comes up.
  if (Event->buttons() == Qt::NoButton) FPressedHere = false;
  return ours;
}

bool SurfaceMouse::Taken() {
  const bool held = FPressedHere;
  // Cleared here so that the same press cannot be reported as released twice.
  FPressedHere = false;
  return held;
}

}  // namespace Controls
