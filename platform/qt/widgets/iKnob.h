// TiKnob: a rotary instrument knob, a round cap over a 270-degree scale of
// major and minor ticks, with an indicator pointing at the position.
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   Position            double  0     held within PositionMin..PositionMax
//   PositionMin         double  0     writing an end clamps Position into the range
//   PositionMax         double  100
//   MinMaxFixed         bool    true  stored; the knob never changes its range itself
//   KeyArrowStepSize    double  1     arrow keys: Up/Right add, Down/Left subtract
//   KeyPageStepSize     double  10    Page Up adds, Page Down subtracts
//   MouseWheelStepSize  double  1     per wheel notch (120 eighths of a degree)
//     The three steps are percent of the range (PositionMax - PositionMin):
//     on 0..20000 an arrow step of 0.1 moves 20 and a page step of 1 moves 200;
//     on 0..100 they move 0.1 and 1.
//   IndicatorStyle      TIndicatorStyle iisLine  iisLine: a line from the cap's
//                                    centre region to its rim; iisTriangle: a
//                                    triangle on the rim
//   IndicatorSize       int     5     the triangle's size in pixels
//   IndicatorActiveColor   QColor red    while the knob has the focus or is dragged
//                                    (a drag ends at the release, or when a
//                                    modal window takes the mouse)
//   IndicatorInactiveColor QColor green  otherwise
//   TickMajorCount      int     6     major ticks, the first at the minimum and
//                                    the last at the maximum
//   TickMajorColor      QColor  black
//   TickMinorCount      int     4     minor ticks between two major ticks
//   TickMinorColor      QColor  black
// A press gives the knob the keyboard focus; when that focus change ran an
// event loop (the control that lost the focus showed a modal box), the press
// is over before the knob sees it and starts no drag.
// Signals:
//   PositionChangeUser()  after the user moved the position by a left-button
//     drag, an arrow or page key or the wheel, once per real change; never for
//     a write of Position, PositionMin or PositionMax by code.
#pragma once
#include <QColor>
#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "iPositionRange.h"

class TiKnob : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double Position READ Position WRITE SetPosition)
  Q_PROPERTY(double PositionMin READ PositionMin WRITE SetPositionMin)
  Q_PROPERTY(double PositionMax READ PositionMax WRITE SetPositionMax)
  Q_PROPERTY(bool MinMaxFixed READ MinMaxFixed WRITE SetMinMaxFixed)
  Q_PROPERTY(double KeyArrowStepSize READ KeyArrowStepSize WRITE SetKeyArrowStepSize)
  Q_PROPERTY(double KeyPageStepSize READ KeyPageStepSize WRITE SetKeyPageStepSize)
  Q_PROPERTY(double MouseWheelStepSize READ MouseWheelStepSize WRITE SetMouseWheelStepSize)
  Q_PROPERTY(TIndicatorStyle IndicatorStyle READ IndicatorStyle WRITE SetIndicatorStyle)
  Q_PROPERTY(int IndicatorSize READ IndicatorSize WRITE SetIndicatorSize)
  Q_PROPERTY(QColor IndicatorActiveColor READ IndicatorActiveColor WRITE SetIndicatorActiveColor)
  Q_PROPERTY(QColor IndicatorInactiveColor READ IndicatorInactiveColor WRITE SetIndicatorInactiveColor)
  Q_PROPERTY(int TickMajorCount READ TickMajorCount WRITE SetTickMajorCount)
  Q_PROPERTY(QColor TickMajorColor READ TickMajorColor WRITE SetTickMajorColor)
  Q_PROPERTY(int TickMinorCount READ TickMinorCount WRITE SetTickMinorCount)
  Q_PROPERTY(QColor TickMinorColor READ TickMinorColor WRITE SetTickMinorColor)

 public:
  enum TIndicatorStyle : uint8_t { iisLine, iisTriangle };
  Q_ENUM(TIndicatorStyle)

  explicit TiKnob(QWidget* parent = nullptr);

  double Position() const { return FRange.Position; }
  void SetPosition(double Value);
  double PositionMin() const { return FRange.Min; }
  void SetPositionMin(double Value);
  double PositionMax() const { return FRange.Max; }
  void SetPositionMax(double Value);
  bool MinMaxFixed() const { return FMinMaxFixed; }
  void SetMinMaxFixed(bool Value) { FMinMaxFixed = Value; }
  double KeyArrowStepSize() const { return FKeyArrowStepSize; }
  void SetKeyArrowStepSize(double Value) { FKeyArrowStepSize = Value; }
  double KeyPageStepSize() const { return FKeyPageStepSize; }
  void SetKeyPageStepSize(double Value) { FKeyPageStepSize = Value; }
  double MouseWheelStepSize() const { return FMouseWheelStepSize; }
  void SetMouseWheelStepSize(double Value) { FMouseWheelStepSize = Value; }
  TIndicatorStyle IndicatorStyle() const { return FIndicatorStyle; }
  void SetIndicatorStyle(TIndicatorStyle Value);
  int IndicatorSize() const { return FIndicatorSize; }
  void SetIndicatorSize(int Value);
  QColor IndicatorActiveColor() const { return FIndicatorActiveColor; }
  void SetIndicatorActiveColor(const QColor& Value);
  QColor IndicatorInactiveColor() const { return FIndicatorInactiveColor; }
  void SetIndicatorInactiveColor(const QColor& Value);
  int TickMajorCount() const { return FTickMajorCount; }
  void SetTickMajorCount(int Value);
  QColor TickMajorColor() const { return FTickMajorColor; }
  void SetTickMajorColor(const QColor& Value);
  int TickMinorCount() const { return FTickMinorCount; }
  void SetTickMinorCount(int Value);
  QColor TickMinorColor() const { return FTickMinorColor; }
  void SetTickMinorColor(const QColor& Value);

  // True while the knob has the keyboard focus or a drag runs.
  bool Active() const;
  // True from a left press on the knob until its release.
  bool Dragging() const { return FDragging; }
  // The pivot of a drag and the cap's radius, in the knob's coordinates.
  QPointF Centre() const;
  double CapRadius() const;

  QSize sizeHint() const override;

 signals:
  void PositionChangeUser();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Behaviour: every user change goes through here.
  void MoveByUser(double NewPosition);
  double StepInUnits(double PercentOfRange) const;
  // Angle of a point about the cap's centre, degrees counter-clockwise from
  // the positive x axis.
  double PointerAngle(const QPointF& Point) const;

  // Painting.
  struct Geometry;
  Geometry Layout() const;
  void PaintScale(QPainter& Painter, const Geometry& G) const;
  void PaintCap(QPainter& Painter, const Geometry& G) const;
  void PaintIndicator(QPainter& Painter, const Geometry& G) const;

  instruments::PositionRange FRange{0.0, 100.0, 0.0};
  bool FMinMaxFixed = true;
  double FKeyArrowStepSize = 1.0;
  double FKeyPageStepSize = 10.0;
  double FMouseWheelStepSize = 1.0;
  TIndicatorStyle FIndicatorStyle = iisLine;
  int FIndicatorSize = 5;
  QColor FIndicatorActiveColor{Qt::red};
  QColor FIndicatorInactiveColor{0, 128, 0};
  int FTickMajorCount = 6;
  QColor FTickMajorColor{Qt::black};
  int FTickMinorCount = 4;
  QColor FTickMinorColor{Qt::black};

  bool FDragging = false;
  double FDragAngle = 0.0;  // pointer angle at the last drag step
  int FWheelRemainder = 0;  // eighths of a degree not yet worth a notch
};
