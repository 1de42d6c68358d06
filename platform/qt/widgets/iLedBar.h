// TiLedBar: a bar of LED segments lit from its origin up to the position,
// coloured by up to three sections of the scale; unlit segments glow dimly.
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   Position         double  0    held within PositionMin..PositionMax
//   PositionMin      double  0    writing an end clamps Position into the range
//   PositionMax      double  100
//   SectionCount     int     3    1 to 3 sections: [min, End1], (End1, End2], (End2, max]
//   SectionEnd1      double  50
//   SectionEnd2      double  75
//   SectionColor1    QColor  lime (0x00FF00)
//   SectionColor2    QColor  yellow
//   SectionColor3    QColor  red
//   BackGroundColor  QColor  black
//   BorderStyle      TBorderStyle ibsNone  ibsNone, ibsRaised, ibsLowered, ibsSingle
//   SegmentDirection TSegmentDirection idUp  the side the lit segments grow
//                    towards: idUp, idDown, idRight, idLeft
//   SegmentSize      int     3    pixels of one segment along the bar
//   SegmentMargin    int     1    pixels between segments and around them
// Signals:
//   MouseMove(Qt::KeyboardModifiers shift, int x, int y)  every pointer move
//     over the bar, with or without a button held, in the bar's coordinates.
#pragma once
#include <QColor>
#include <QWidget>
#include <cstdint>

#include "iPositionRange.h"

class TiLedBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double Position READ Position WRITE SetPosition)
  Q_PROPERTY(double PositionMin READ PositionMin WRITE SetPositionMin)
  Q_PROPERTY(double PositionMax READ PositionMax WRITE SetPositionMax)
  Q_PROPERTY(int SectionCount READ SectionCount WRITE SetSectionCount)
  Q_PROPERTY(double SectionEnd1 READ SectionEnd1 WRITE SetSectionEnd1)
  Q_PROPERTY(double SectionEnd2 READ SectionEnd2 WRITE SetSectionEnd2)
  Q_PROPERTY(QColor SectionColor1 READ SectionColor1 WRITE SetSectionColor1)
  Q_PROPERTY(QColor SectionColor2 READ SectionColor2 WRITE SetSectionColor2)
  Q_PROPERTY(QColor SectionColor3 READ SectionColor3 WRITE SetSectionColor3)
  Q_PROPERTY(QColor BackGroundColor READ BackGroundColor WRITE SetBackGroundColor)
  Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(TSegmentDirection SegmentDirection READ SegmentDirection WRITE SetSegmentDirection)
  Q_PROPERTY(int SegmentSize READ SegmentSize WRITE SetSegmentSize)
  Q_PROPERTY(int SegmentMargin READ SegmentMargin WRITE SetSegmentMargin)

 public:
  enum TBorderStyle : uint8_t { ibsNone, ibsRaised, ibsLowered, ibsSingle };
  Q_ENUM(TBorderStyle)
  enum TSegmentDirection : uint8_t { idUp, idDown, idRight, idLeft };
  Q_ENUM(TSegmentDirection)

  explicit TiLedBar(QWidget* parent = nullptr);

  double Position() const { return FRange.Position; }
  void SetPosition(double Value);
  double PositionMin() const { return FRange.Min; }
  void SetPositionMin(double Value);
  double PositionMax() const { return FRange.Max; }
  void SetPositionMax(double Value);
  int SectionCount() const { return FSectionCount; }
  void SetSectionCount(int Value);
  double SectionEnd1() const { return FSectionEnd1; }
  void SetSectionEnd1(double Value);
  double SectionEnd2() const { return FSectionEnd2; }
  void SetSectionEnd2(double Value);
  QColor SectionColor1() const { return FSectionColor[0]; }
  void SetSectionColor1(const QColor& Value);
  QColor SectionColor2() const { return FSectionColor[1]; }
  void SetSectionColor2(const QColor& Value);
  QColor SectionColor3() const { return FSectionColor[2]; }
  void SetSectionColor3(const QColor& Value);
  QColor BackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(const QColor& Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TSegmentDirection SegmentDirection() const { return FSegmentDirection; }
  void SetSegmentDirection(TSegmentDirection Value);
  int SegmentSize() const { return FSegmentSize; }
  void SetSegmentSize(int Value);
  int SegmentMargin() const { return FSegmentMargin; }
  void SetSegmentMargin(int Value);

  // Behaviour of the scale, also used by the painting.
  int SegmentCount() const;          // segments that fit the bar
  int LitSegmentCount() const;       // those lit at the present position
  QColor SegmentColor(int Index) const;  // the lit colour of segment Index
  QRect SegmentRect(int Index) const;    // where segment Index is drawn, 0 at the origin

  QSize sizeHint() const override;

 signals:
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Vertical() const { return FSegmentDirection == idUp || FSegmentDirection == idDown; }
  QRect SegmentArea() const;

  instruments::PositionRange FRange{0.0, 100.0, 0.0};
  int FSectionCount = 3;
  double FSectionEnd1 = 50.0;
  double FSectionEnd2 = 75.0;
  QColor FSectionColor[3] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
  QColor FBackGroundColor{Qt::black};
  TBorderStyle FBorderStyle = ibsNone;
  TSegmentDirection FSegmentDirection = idUp;
  int FSegmentSize = 3;
  int FSegmentMargin = 1;
};
