// TiLabel: a framed one-line caption on a coloured ground. Its text takes the
// widget's font (setFont).
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   Caption          QString  ""
//   FontColor        QColor   black   the caption's colour
//   BackGroundColor  QColor   silver (0xC0C0C0)
//   BorderStyle      TBorderStyle ibsSingle  ibsNone, ibsRaised, ibsLowered, ibsSingle
// The caption is centred, blanks included.
// Signals: none.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

class TiLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(QColor BackGroundColor READ BackGroundColor WRITE SetBackGroundColor)
  Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)

 public:
  enum TBorderStyle : uint8_t { ibsNone, ibsRaised, ibsLowered, ibsSingle };
  Q_ENUM(TBorderStyle)

  explicit TiLabel(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor& Value);
  QColor BackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(const QColor& Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FCaption;
  QColor FFontColor{Qt::black};
  QColor FBackGroundColor{0xC0, 0xC0, 0xC0};
  TBorderStyle FBorderStyle = ibsSingle;
};
