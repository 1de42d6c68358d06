// TiGradient: a surface filled with a two-colour linear gradient; other
// controls may lie on it as its children.
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   ColorStart  QColor  white   the colour at the side the direction starts from
//   ColorStop   QColor  navy (0x000080)  the colour at the other side
//   Direction   TDirection ifdTopBottom  ifdTopBottom, ifdBottomTop,
//                                        ifdLeftRight, ifdRightLeft
// Signals: none.
#pragma once
#include <QColor>
#include <QWidget>
#include <cstdint>

class TiGradient : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor ColorStart READ ColorStart WRITE SetColorStart)
  Q_PROPERTY(QColor ColorStop READ ColorStop WRITE SetColorStop)
  Q_PROPERTY(TDirection Direction READ Direction WRITE SetDirection)

 public:
  enum TDirection : uint8_t { ifdTopBottom, ifdBottomTop, ifdLeftRight, ifdRightLeft };
  Q_ENUM(TDirection)

  explicit TiGradient(QWidget* parent = nullptr);

  QColor ColorStart() const { return FColorStart; }
  void SetColorStart(const QColor& Value);
  QColor ColorStop() const { return FColorStop; }
  void SetColorStop(const QColor& Value);
  TDirection Direction() const { return FDirection; }
  void SetDirection(TDirection Value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FColorStart{Qt::white};
  QColor FColorStop{0, 0, 0x80};
  TDirection FDirection = ifdTopBottom;
};
