// TLbButton: a push button with its own face colours, hot tracking while the
// pointer is over it and, with SlowDecease, a highlight that fades out after
// the pointer has left. A left press takes the keyboard focus at once (so the
// control that had it hears its focus-out first) and the click follows when
// the button comes up over it; Enter or Space on the focused button clicks it.
// A disabled button ignores mouse and keys.
//
// Properties (Q_PROPERTY name: type, default), read by X() and written by
// SetX(v); a .ui form sets them by name with stdset="0" (uic then calls
// setProperty, as it would call a lower-case setX otherwise):
//   Caption        QString  ""       (the same text as QAbstractButton::text)
//   Color          QColor   0xF0F0F0 the face
//   ColorWhenDown  QColor   0xA0A0A0 the face while pressed
//   HotTrackColor  QColor   0xE0E8FF the face while the pointer is over it
//   LightColor     QColor   white    lit edge of the bevel
//   ShadowColor    QColor   gray (0x808080) shaded edge of the bevel
//   FontColor      QColor   black    the caption's colour
//   Flat           bool     false    the bevel shows only while hot or pressed
//   Style          TLbButtonStyle bsNormal  bsNormal: a plain face; bsModern: a
//                                  rounded face shaded from light to its colour
//   SlowDecease    bool     false    fade the hot colour out over DeceaseMs
//   Layout         TLbButtonLayout blGlyphLeft  glyph left of, right of, above or
//                                  below the caption: blGlyphLeft, blGlyphRight,
//                                  blGlyphTop, blGlyphBottom
//   Glyph          QPixmap  none
//   HotTrackFont   QFont    the widget's font at construction; the caption's
//                           font while the pointer is over it
// The caption's normal font is the widget's font (setFont).
// Signals: those of QAbstractButton; the panel uses clicked().
#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <cstdint>

class QVariantAnimation;

class TLbButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(QColor ColorWhenDown READ ColorWhenDown WRITE SetColorWhenDown)
  Q_PROPERTY(QColor HotTrackColor READ HotTrackColor WRITE SetHotTrackColor)
  Q_PROPERTY(QColor LightColor READ LightColor WRITE SetLightColor)
  Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE SetShadowColor)
  Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
  Q_PROPERTY(TLbButtonStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(bool SlowDecease READ SlowDecease WRITE SetSlowDecease)
  Q_PROPERTY(TLbButtonLayout Layout READ Layout WRITE SetLayout)
  Q_PROPERTY(QPixmap Glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(QFont HotTrackFont READ HotTrackFont WRITE SetHotTrackFont)

 public:
  enum TLbButtonStyle : uint8_t { bsNormal, bsModern };
  Q_ENUM(TLbButtonStyle)
  enum TLbButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
  Q_ENUM(TLbButtonLayout)

  // How long the highlight takes to fade out with SlowDecease.
  static constexpr int DeceaseMs = 600;

  explicit TLbButton(QWidget* parent = nullptr);
  ~TLbButton() override;

  QString Caption() const { return text(); }
  void SetCaption(const QString& Value) { setText(Value); }
  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  QColor ColorWhenDown() const { return FColorWhenDown; }
  void SetColorWhenDown(const QColor& Value);
  QColor HotTrackColor() const { return FHotTrackColor; }
  void SetHotTrackColor(const QColor& Value);
  QColor LightColor() const { return FLightColor; }
  void SetLightColor(const QColor& Value);
  QColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(const QColor& Value);
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor& Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TLbButtonStyle Style() const { return FStyle; }
  void SetStyle(TLbButtonStyle Value);
  bool SlowDecease() const { return FSlowDecease; }
  void SetSlowDecease(bool Value) { FSlowDecease = Value; }
  TLbButtonLayout Layout() const { return FLayout; }
  void SetLayout(TLbButtonLayout Value);
  QPixmap Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap& Value);
  QFont HotTrackFont() const { return FHotTrackFont; }
  void SetHotTrackFont(const QFont& Value);

  // How hot the face is, 1 while the pointer is over it, falling to 0 after
  // it left (at once, or over DeceaseMs with SlowDecease).
  double HotLevel() const { return FHotLevel; }
  // The face colour painted now.
  QColor FaceColor() const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct ContentLayout {
    QSize Text, Glyph, Whole;
    int Spacing = 0;
  };
  ContentLayout LayOut(const QFont& CaptionFont, QSize Glyph) const;
  void SetHot(bool Hot);
  void PaintFace(QPainter& Painter, const QRect& Face) const;
  void PaintContent(QPainter& Painter, const QRect& Area) const;

  QColor FColor{0xF0, 0xF0, 0xF0};
  QColor FColorWhenDown{0xA0, 0xA0, 0xA0};
  QColor FHotTrackColor{0xE0, 0xE8, 0xFF};
  QColor FLightColor{Qt::white};
  QColor FShadowColor{0x80, 0x80, 0x80};
  QColor FFontColor{Qt::black};
  bool FFlat = false;
  TLbButtonStyle FStyle = bsNormal;
  bool FSlowDecease = false;
  TLbButtonLayout FLayout = blGlyphLeft;
  QPixmap FGlyph;
  QFont FHotTrackFont;

  bool FHot = false;
  double FHotLevel = 0.0;
  QVariantAnimation* FDecease = nullptr;
};
