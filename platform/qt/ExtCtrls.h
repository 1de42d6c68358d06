// Panels, bevels, images and the message-loop timer.
#pragma once
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

#include "Controls.h"
#include "Graphics.h"

class QTimer;

// TPanel: a container with an outer and an inner bevel and an optional
// single border, filled with its colour.
//
// Properties (Q_PROPERTY name: type, default):
//   BevelOuter   Controls::TBevelCut  bvRaised
//   BevelInner   Controls::TBevelCut  bvNone
//   BevelWidth   int                  1
//   BorderWidth  int                  0   between the two bevels
//   BorderStyle  Controls::TFormBorderStyle  bsNone; bsSingle draws a sunken
//                two-pixel edge just inside the panel's rectangle
//   Color        QColor  clBtnFace
//   ParentColor  bool    false  true: no fill of its own, the parent shows through
//   Caption      QString ""     centred
//   Align        Controls::TAlign  alNone
// Children keep the places they are given, in the panel's own coordinates;
// aligned children share what lies inside the border and the bevels.
// Signals (the press, move and release of the pointer on the panel's own
// surface, never on a child; while a button pressed there is held, every
// move and the release come here, wherever the pointer is):
//   MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
//   MouseMove(Qt::KeyboardModifiers shift, int x, int y)
//   MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
class TPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Controls::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_PROPERTY(Controls::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
  Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)

 public:
  explicit TPanel(QWidget* parent = nullptr);

  Controls::TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(Controls::TBevelCut Value);
  Controls::TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(Controls::TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  Controls::TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(Controls::TFormBorderStyle Value);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  Controls::TAlign Align() const { return FAlign; }
  void SetAlign(Controls::TAlign Value);

  // Inside the border and both bevels: where aligned children go.
  QRect AlignRect() const;
  // Inside the border only: what children may cover.
  QRect InsideBorder() const;

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Changed();

  Controls::TBevelCut FBevelOuter = Controls::bvRaised;
  Controls::TBevelCut FBevelInner = Controls::bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  Controls::TFormBorderStyle FBorderStyle = Controls::bsNone;
  QColor FColor = Colors::clBtnFace;
  bool FParentColor = false;
  QString FCaption;
  Controls::TAlign FAlign = Controls::alNone;
  Controls::SurfaceMouse FMouse;
};

// TBevel: a drawn box, frame or line, lowered or raised.
//
// Properties: Shape (Controls::TBevelShape, bsBox), Style (Controls::TBevelStyle,
// bsLowered). No signals; the pointer on it reaches no one.
class TBevel : public Controls::KeepsPointer<QWidget> {
  Q_OBJECT
  Q_PROPERTY(Controls::TBevelShape Shape READ Shape WRITE SetShape)
  Q_PROPERTY(Controls::TBevelStyle Style READ Style WRITE SetStyle)

 public:
  explicit TBevel(QWidget* parent = nullptr);

  Controls::TBevelShape Shape() const { return FShape; }
  void SetShape(Controls::TBevelShape Value);
  Controls::TBevelStyle Style() const { return FStyle; }
  void SetStyle(Controls::TBevelStyle Value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Controls::TBevelShape FShape = Controls::bsBox;
  Controls::TBevelStyle FStyle = Controls::bsLowered;
};

// TImage: shows a picture, either one stored with the layout (Picture) or a
// bitmap the program draws on (NewBitmap, Canvas).
//
// Properties (Q_PROPERTY name: type, default):
//   Picture   QPixmap  none   the stored picture; writing it drops any bitmap
//   Center    bool     false  a picture smaller than the control is centred
//   Stretch   bool     false  the picture is scaled to the control's size
//   AutoSize  bool     false  the control takes the picture's size
//   Align     Controls::TAlign  alNone
// While a stored layout is read, AutoSize waits for Loaded(), so that it meets
// the alignment the layout gives. Painting stays inside the parent panel's
// border. No signals.
class TImage : public Controls::KeepsPointer<QWidget> {
  Q_OBJECT
  Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
  Q_PROPERTY(bool Center READ Center WRITE SetCenter)
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)

 public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  QPixmap Picture() const;
  void SetPicture(const QPixmap& Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  Controls::TAlign Align() const { return FAlign; }
  void SetAlign(Controls::TAlign Value);

  // Gives the picture a new, empty bitmap and releases what it held before.
  TBitmap& NewBitmap();
  // The picture's bitmap, or null while it holds none.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // The canvas of the picture's bitmap; a picture without one first gets a
  // bitmap of the control's size.
  TCanvas& Canvas();
  // What the picture holds (the bitmap or the stored picture), null when empty.
  QImage PictureImage() const;

  // The window has read its stored layout (TForm::Loaded calls it).
  Q_INVOKABLE void Loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FitToPicture();
  QSize PictureSize() const;

  QPixmap FStored;
  std::unique_ptr<TBitmap> FBitmap;
  bool FCenter = false;
  bool FStretch = false;
  bool FAutoSize = false;
  Controls::TAlign FAlign = Controls::alNone;
  bool FLoaded = false;
};

// TTimer: a timer of the message loop; Timer() is raised on the user-interface
// thread every Interval milliseconds while Enabled.
//
// Properties: Enabled (bool, true), Interval (int, 1000).
class TTimer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(int Interval READ Interval WRITE SetInterval)

 public:
  explicit TTimer(QObject* parent = nullptr);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int Interval() const { return FInterval; }
  void SetInterval(int Value);

 signals:
  void Timer();

 private:
  void Update();

  QTimer* FTimer;
  bool FEnabled = true;
  int FInterval = 1000;
};
