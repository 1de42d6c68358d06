// TiSevenSegmentAnalog: a display of seven-segment digits showing a number;
// unlit segments glow faintly in the segment colour.
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   Value            double  0
//   DigitCount       int     4    digit cells, the sign cell included
//   Precision        int     0    digits after the decimal point
//   ShowSign         bool    false  the leftmost cell shows a minus for a
//                                   negative value; without it the magnitude shows
//   SegmentColor     QColor  lime (0x00FF00)
//   BackGroundColor  QColor  black
//   DigitSpacing     int     3    pixels between digit cells
//   SegmentSize      int     0    segment thickness in pixels; 0 takes it from
//                                 the digit height
//   BorderStyle      TBorderStyle ibsNone  ibsNone, ibsRaised, ibsLowered, ibsSingle
// Leading zeros stay dark; a value with more whole digits than cells shows
// its lowest digits.
// Signals: none.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

class TiSevenSegmentAnalog : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double Value READ Value WRITE SetValue)
  Q_PROPERTY(int DigitCount READ DigitCount WRITE SetDigitCount)
  Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
  Q_PROPERTY(bool ShowSign READ ShowSign WRITE SetShowSign)
  Q_PROPERTY(QColor SegmentColor READ SegmentColor WRITE SetSegmentColor)
  Q_PROPERTY(QColor BackGroundColor READ BackGroundColor WRITE SetBackGroundColor)
  Q_PROPERTY(int DigitSpacing READ DigitSpacing WRITE SetDigitSpacing)
  Q_PROPERTY(int SegmentSize READ SegmentSize WRITE SetSegmentSize)
  Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)

 public:
  enum TBorderStyle : uint8_t { ibsNone, ibsRaised, ibsLowered, ibsSingle };
  Q_ENUM(TBorderStyle)

  explicit TiSevenSegmentAnalog(QWidget* parent = nullptr);

  double Value() const { return FValue; }
  void SetValue(double Value);
  int DigitCount() const { return FDigitCount; }
  void SetDigitCount(int Value);
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value);
  bool ShowSign() const { return FShowSign; }
  void SetShowSign(bool Value);
  QColor SegmentColor() const { return FSegmentColor; }
  void SetSegmentColor(const QColor& Value);
  QColor BackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(const QColor& Value);
  int DigitSpacing() const { return FDigitSpacing; }
  void SetDigitSpacing(int Value);
  int SegmentSize() const { return FSegmentSize; }
  void SetSegmentSize(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // What the cells show, one character per cell, left to right: a digit, '-'
  // or ' ' (dark); a '.' after a character lights that cell's point. Behaviour
  // apart from the painting, so it can be checked on its own.
  QString DisplayText() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double FValue = 0.0;
  int FDigitCount = 4;
  int FPrecision = 0;
  bool FShowSign = false;
  QColor FSegmentColor{0, 255, 0};
  QColor FBackGroundColor{Qt::black};
  int FDigitSpacing = 3;
  int FSegmentSize = 0;
  TBorderStyle FBorderStyle = ibsNone;
};
