// TsHintManager: the one look and timing of every hint (tooltip) of the
// program. While it lives it keeps one tooltip style sheet on the application
// (gradient ground, border, padding, font and text colour; Qt applies a
// QToolTip rule only when it sets a border) and gives every widget that has a
// hint a display time of PauseHide: those under Apply's root at once, and any
// widget whose hint is set later when the hint changes.
//
// Properties (Q_PROPERTY name: type, default):
//   ColorStart          QColor  white   top of the hint's gradient
//   ColorStop           QColor  silver (0xC0C0C0)  bottom of the gradient
//   BorderColor         QColor  black
//   MarginH             int     4     pixels between the border and the text, left and right
//   MarginV             int     2     the same, top and bottom
//   Font                QFont   the application font at construction
//   FontColor           QColor  black
//   PauseHide           int     7000  milliseconds a hint stays up
//   ShadowOffset        int     0     stored only: Qt's hint windows draw no shadow
//   ShadowBlur          int     0     stored only
//   ShadowTransparency  int     0     stored only
// Signals: none.
#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QWidget;

class TsHintManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QColor ColorStart READ ColorStart WRITE SetColorStart)
  Q_PROPERTY(QColor ColorStop READ ColorStop WRITE SetColorStop)
  Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)
  Q_PROPERTY(int MarginH READ MarginH WRITE SetMarginH)
  Q_PROPERTY(int MarginV READ MarginV WRITE SetMarginV)
  Q_PROPERTY(QFont Font READ Font WRITE SetFont)
  Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(int PauseHide READ PauseHide WRITE SetPauseHide)
  Q_PROPERTY(int ShadowOffset READ ShadowOffset WRITE SetShadowOffset)
  Q_PROPERTY(int ShadowBlur READ ShadowBlur WRITE SetShadowBlur)
  Q_PROPERTY(int ShadowTransparency READ ShadowTransparency WRITE SetShadowTransparency)

 public:
  explicit TsHintManager(QObject* parent = nullptr);
  ~TsHintManager() override;

  QColor ColorStart() const { return FColorStart; }
  void SetColorStart(const QColor& Value);
  QColor ColorStop() const { return FColorStop; }
  void SetColorStop(const QColor& Value);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& Value);
  int MarginH() const { return FMarginH; }
  void SetMarginH(int Value);
  int MarginV() const { return FMarginV; }
  void SetMarginV(int Value);
  QFont Font() const { return FFont; }
  void SetFont(const QFont& Value);
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor& Value);
  int PauseHide() const { return FPauseHide; }
  void SetPauseHide(int Value);
  int ShadowOffset() const { return FShadowOffset; }
  void SetShadowOffset(int Value) { FShadowOffset = Value; }
  int ShadowBlur() const { return FShadowBlur; }
  void SetShadowBlur(int Value) { FShadowBlur = Value; }
  int ShadowTransparency() const { return FShadowTransparency; }
  void SetShadowTransparency(int Value) { FShadowTransparency = Value; }

  // Gives Root and every widget under it that has a hint the display time.
  void Apply(QWidget* Root) const;
  // The tooltip rule this manager puts on the application.
  QString StyleSheet() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Restyle();

  QColor FColorStart{Qt::white};
  QColor FColorStop{0xC0, 0xC0, 0xC0};
  QColor FBorderColor{Qt::black};
  int FMarginH = 4;
  int FMarginV = 2;
  QFont FFont;
  QColor FFontColor{Qt::black};
  int FPauseHide = 7000;
  int FShadowOffset = 0;
  int FShadowBlur = 0;
  int FShadowTransparency = 0;
  QString FApplied;  // the style sheet last put on the application
};
