// What the standard controls share: the enumerations of their stored settings,
// the named colours, and the two settings every control's font can carry in a
// stored layout.
//
// A stored layout (.ui) names an enumeration value as a string ("bvRaised");
// Qt converts it to the property's enumeration by key. A font's size is
// stored as the dynamic property FontHeight, the character height in pixels
// as a negative number (-14), because Designer stores font sizes in points
// only; its colour as the dynamic property FontColor. A further font
// property X of a control takes its height from a dynamic property
// XHeight the same way (HotTrackFont, HotTrackFontHeight). ApplyStoredFonts
// turns them into the widgets' fonts and palettes once the layout is read.
#pragma once
#include <QColor>
#include <QMouseEvent>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <cstdint>

namespace Controls {
Q_NAMESPACE

// Where a control places itself inside its parent.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

// One bevel of a panel.
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)

// The border of a panel (bsNone, bsSingle) or of a window (all of them).
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

// Where a window appears when it is shown.
enum TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
Q_ENUM_NS(TPosition)

// The boxes of a window's caption bar.
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

// The shape and style of a bevel control.
enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
Q_ENUM_NS(TBevelShape)
enum TBevelStyle : uint8_t { bsLowered, bsRaised };
Q_ENUM_NS(TBevelStyle)

// The edge of an edit box.
enum TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
Q_ENUM_NS(TBevelKind)

// A combo box that can be typed into, or only picked from.
enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList };
Q_ENUM_NS(TComboBoxStyle)

// The case an edit or combo box shows its text in.
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)

}  // namespace Controls

Q_DECLARE_OPERATORS_FOR_FLAGS(Controls::TBorderIcons)

// The class library's named colours, as the 0x00BBGGRR values read.
namespace Colors {
inline const QColor clBlack{0, 0, 0};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGreen{0, 128, 0};
inline const QColor clNavy{0, 0, 128};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clRed{255, 0, 0};
inline const QColor clLime{0, 255, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clAqua{0, 255, 255};
inline const QColor clWhite{255, 255, 255};
inline const QColor clMoneyGreen{192, 220, 192};
// The system colours of a light desktop theme.
inline const QColor clBtnFace{240, 240, 240};
inline const QColor clBtnHighlight{255, 255, 255};
inline const QColor clBtnShadow{160, 160, 160};
inline const QColor cl3DDkShadow{105, 105, 105};
inline const QColor cl3DLight{227, 227, 227};
inline const QColor clWindowText{0, 0, 0};

// A colour value of the class library: red in the low byte, then green, then blue.
inline QColor FromTColor(uint32_t Value) {
  return QColor(static_cast<int>(Value & 0xFF), static_cast<int>((Value >> 8) & 0xFF),
                static_cast<int>((Value >> 16) & 0xFF));
}
}  // namespace Colors

namespace Controls {

// Gives Root and every widget under it the pixel heights (FontHeight,
// XHeight) and the text colour (FontColor) its stored layout holds, parents
// before children so that a child without settings of its own takes its
// parent's.
void ApplyStoredFonts(QWidget* Root);

// Tells Root and every widget under it that has an invokable Loaded() that
// the stored layout has been read.
void NotifyLoaded(QWidget* Root);

// The class library's Width and Height of a control: one side changes, the
// place and the other side stay. A window of fixed size stays fixed, at the
// new size.
void SetWidth(QWidget* Control, int Value);
void SetHeight(QWidget* Control, int Value);

// Places the aligned children of Parent (those with an Align property other
// than alNone, and visible) inside Client: top ones first, then bottom, left,
// right, and the client-filling one in what is left.
void AlignControls(QWidget* Parent, const QRect& Client);

// The rectangle that Parent's aligned children share.
QRect AlignRect(const QWidget* Parent);

// Realigns the children of Control's parent; a control calls it when it is
// shown, hidden or resized by its own settings.
void RealignParent(QWidget* Control);

// Gives Control the keyboard focus for a left press, as a button of the
// class library takes it when the mouse button goes down, so the control that
// loses it runs its exit check first. False when that check ran an event loop
// (a modal warning): the mouse button came up inside it, so the press is over.
bool TakeFocusForPress(QWidget* Control);

// A modal window that opens takes the mouse from every control of the
// windows it blocks: Qt tells each of them with QEvent::WindowBlocked, and
// the button's release then goes to no one. A control that holds a press
// treats this as a release without a click.
inline bool MouseTaken(const QEvent* Event) { return Event->type() == QEvent::WindowBlocked; }

// Which mouse events belong to a container's own surface: a press where no
// child lies (Qt hands a press a child ignores on to its parent, which must
// not look like a press on the surface), and, while a button pressed there
// is held, every move and release wherever the pointer is; otherwise the
// moves and releases over the surface.
//
// Taken (on MouseTaken): true when a press on the surface was still held;
// the owner then reports the release that Qt will not deliver, of the
// pressed button at the last point seen.
class SurfaceMouse {
 public:
  bool Press(const QWidget* Owner, QMouseEvent* Event);
  bool Move(const QWidget* Owner, QMouseEvent* Event);
  bool Release(const QWidget* Owner, QMouseEvent* Event);
  bool Taken();
  Qt::MouseButton PressedButton() const { return FButton; }
  QPoint LastPoint() const { return FLast; }

 private:
  bool FPressedHere = false;
  Qt::MouseButton FButton = Qt::NoButton;
  QPoint FLast;
};

// A control that keeps every press and release on it, as a control of the
// class library does, instead of letting Qt hand them on to its parent.
template <class Base>
class KeepsPointer : public Base {
 public:
  using Base::Base;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    Base::mousePressEvent(event);
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    Base::mouseReleaseEvent(event);
    event->accept();
  }
};

}  // namespace Controls
