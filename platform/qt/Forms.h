// Windows built from stored layouts, and the application object that starts
// them and runs the message loop.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "Controls.h"

class QEventLoop;

// TForm: a top-level window. A window class derives from it, reads its
// stored layout (uic's setupUi) in its constructor, then calls Loaded() and
// at last DoCreate().
//
// Properties (Q_PROPERTY name: type, default):
//   BorderStyle  Controls::TFormBorderStyle  bsSizeable  bsNone: no frame and no
//                caption bar; bsSingle and bsDialog: a frame. Every style but
//                the sizeable ones keeps the window at the size the program
//                sets (Controls::SetWidth, SetHeight)
//   BorderIcons  Controls::TBorderIcons  biSystemMenu|biMinimize|biMaximize
//                a frame without biMinimize: the window manager is asked to
//                offer no minimise either (KeepFixedFrame)
//   Position     Controls::TPosition  poDesigned  poScreenCenter and
//                poDesktopCenter centre the window each time it is shown
//   Color        QColor  clBtnFace
// Signals (the pointer on the window's own surface, as TPanel's):
//   MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
//   MouseMove(Qt::KeyboardModifiers, int x, int y)
//   MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
//   Create()   once, when the window is wholly constructed
//   Closed()   when a close has hidden the window
class TForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(Controls::TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
  Q_PROPERTY(Controls::TPosition Position READ Position WRITE SetPosition)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)

 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  Controls::TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(Controls::TFormBorderStyle Value);
  Controls::TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(Controls::TBorderIcons Value);
  Controls::TPosition Position() const { return FPosition; }
  void SetPosition(Controls::TPosition Value);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);

  // Shows the window modally: every other window of the program takes no
  // input until this one is closed, and a press on one brings this one back
  // in front (KeepModalBoxesInReach). Returns the modal result (2 after a
  // close).
  int ShowModal();
  bool Modal() const { return FModalLoop != nullptr; }

  // Left and Top, the window's place on the screen. Where the windowing
  // system does not let a program place its own windows (Wayland), writing
  // them changes nothing and StartSystemMove hands a drag to the system.
  int Left() const { return x(); }
  void SetLeft(int Value);
  int Top() const { return y(); }
  void SetTop(int Value);
  static bool ProgramPlacesWindows();
  // Lets the windowing system move the window with the pointer until the
  // button is released; false where the program moves it itself.
  bool StartSystemMove();

  void setVisible(bool visible) override;

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Create();
  void Closed();

 protected:
  // After the stored layout: fonts, the fixed size of a fixed frame, aligned
  // controls.
  void Loaded();
  void DoCreate() { emit Create(); }

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateWindowFlags();
  void PlaceOnShow();
  // Every style but the sizeable ones: only the program sizes the window.
  bool FixedSize() const;

  Controls::TFormBorderStyle FBorderStyle = Controls::bsSizeable;
  Controls::TBorderIcons FBorderIcons = Controls::biSystemMenu | Controls::biMinimize | Controls::biMaximize;
  Controls::TPosition FPosition = Controls::poDesigned;
  QColor FColor = Colors::clBtnFace;
  QEventLoop* FModalLoop = nullptr;
  int FModalResult = 0;
  Controls::SurfaceMouse FMouse;
};

// TApplication: the program's application object over the QApplication that
// main() made. The first window created is the main window; closing it ends
// Run(), and the application then destroys every window it created, the last
// created first.
class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Before the first window: InitializeControls().
  void Initialize();

  // The program's title. No window's title carries it: each window's title
  // is its own caption.
  QString Title() const;
  void SetTitle(const QString& Value);

  template <class Form>
  void CreateForm(Form*& Reference) {
    Reference = new Form();
    Adopt(Reference, [&Reference] { Reference = nullptr; });
  }

  TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front().form; }

  // Shows the main window and runs the message loop until it closes; returns
  // the exit code.
  int Run();

 private:
  struct Owned {
    TForm* form;
    std::function<void()> forget;
  };
  void Adopt(TForm* Form, std::function<void()> Forget);
  void DestroyForms();

  std::vector<Owned> FForms;
  QString FTitle;
};

// The application object while one exists.
extern TApplication* Application;

// Maps the font families that the stored layouts name ("MS Sans Serif",
// "Tahoma") onto installed families of like metrics, where they are missing.
void InstallFontSubstitutes();

// What every window of stored layouts needs of the application, before the
// first one: the font substitutes, and the controls' own colours kept while
// an application style sheet is in force (the hint manager sets one; Qt
// otherwise puts back the style's palette when it polishes a widget).
void InitializeControls();
