#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "WindowManager.h"

using namespace Controls;

TApplication* Application = nullptr;

void InstallFontSubstitutes() {
  struct Substitute {
    const char* stored;
    const char* installed;
  };
  // Liberation Sans has Arial's metrics, the nearest to the small sans-serif
  // of the layouts; DejaVu Sans is as wide as Tahoma.
  static constexpr Substitute substitutes[] = {
      {"MS Sans Serif", "Liberation Sans"},
      {"Tahoma", "DejaVu Sans"},
  };
  const QStringList families = QFontDatabase::families();
  for (const Substitute& s : substitutes)
    if (!families.contains(QString::fromLatin1(s.stored), Qt::CaseInsensitive))
      QFont::insertSubstitution(QString::fromLatin1(s.stored), QString::fromLatin1(s.installed));
}

void InitializeControls() {
  InstallFontSubstitutes();
  QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
}

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setMouseTracking(true);
  UpdateWindowFlags();
}

TForm::~TForm() {
  if (FModalLoop) FModalLoop->exit(FModalResult);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  UpdateWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  UpdateWindowFlags();
}

void TForm::SetPosition(TPosition Value) { FPosition = Value; }

void TForm::SetColor(const QColor& Value) {
  FColor = Value;
  update();
}

void TForm::UpdateWindowFlags() {
  // Changing the flags of a shown window hides it, so its visibility is read first and restored
  // last. That show() runs setVisible again and centres a centred window anew.
  const bool wasVisible = isVisible();
  Qt::WindowFlags flags = Qt::Window;
  if (FBorderStyle == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderStyle == bsDialog || FBorderStyle == bsSingle) flags |= Qt::Dialog;
    if (FBorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Minimize also needs the system menu and is refused to dialogs; maximize is left to
    // bsSizeable alone. With all three icons, bsSingle gets minimize and close but no maximize.
    if ((FBorderIcons & biSystemMenu) && (FBorderIcons & biMinimize) && FBorderStyle != bsDialog)
      flags |= Qt::WindowMinimizeButtonHint;
    if ((FBorderIcons & biSystemMenu) && (FBorderIcons & biMaximize) && FBorderStyle == bsSizeable)
      flags |= Qt::WindowMaximizeButtonHint;
  }
  setWindowFlags(flags);
  if (wasVisible) show();
}

void TForm::Loaded() {
  ApplyStoredFonts(this);
  for (QObject* child : children())
    if (child->isWidgetType()) NotifyLoaded(static_cast<QWidget*>(child));
  // A fixed frame cannot be resized by the user. A window without a frame has
  // nothing to resize it by: its size is the program's alone, fixed for the
  // window manager (no resize, maximise or full screen) at each size the
  // program gives it (SetWidth, SetHeight).
  if (FixedSize()) setFixedSize(size());
  AlignControls(this, rect());
}

void TForm::PlaceOnShow() {
  if (FPosition != poDesktopCenter && FPosition != poScreenCenter) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The virtual geometry spans all screens joined, the other only the primary one. On a 1920 x
  // 1080 screen at (0, 0), a 400 x 300 window goes to (760, 390).
  const QRect area = FPosition == poDesktopCenter ? screen->virtualGeometry() : screen->geometry();
  // Centred by the window's outer size; a frame the system adds is not known
  // before the first show, so a framed window is centred by its client size.
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

bool TForm::FixedSize() const { return FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin; }

void TForm::setVisible(bool visible) {
  if (visible && !isVisible()) {
    PlaceOnShow();
    if (FixedSize()) KeepFixedFrame(this);
  }
  QWidget::setVisible(visible);
}

int TForm::ShowModal() {
  KeepModalBoxesInReach();
  setWindowModality(Qt::ApplicationModal);
  FModalResult = 0;
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  FModalLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  FModalLoop = nullptr;
  setWindowModality(Qt::NonModal);
  return FModalResult;
}

void TForm::SetLeft(int Value) { move(Value, y()); }
void TForm::SetTop(int Value) { move(x(), Value); }

bool TForm::ProgramPlacesWindows() {
  return QGuiApplication::platformName() != QLatin1String("wayland");
}

bool TForm::StartSystemMove() {
  if (ProgramPlacesWindows()) return false;
  // There is no QWindow until the native window exists; the answer is then false, as when the
  // system refuses the move.
  QWindow* window = windowHandle();
  return window && window->startSystemMove();
}

bool TForm::event(QEvent* event) {
  if (MouseTaken(event) && FMouse.Taken()) {
    const QPoint at = FMouse.LastPoint();
    emit MouseUp(FMouse.PressedButton(), Qt::NoModifier, at.x(), at.y());
  }
  return QWidget::event(event);
}

void TForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FColor);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls(this, rect());
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  if (FModalLoop) {
    FModalResult = 2;
    hide();
    // exit() only marks the loop to end, so Closed is emitted before ShowModal returns, with the
    // window already hidden.
    FModalLoop->exit(FModalResult);
  }
  emit Closed();
}

void TForm::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Press(this, event)) emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Move(this, event)) emit MouseMove(event->modifiers(), at.x(), at.y());
}

void TForm::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FMouse.Release(this, event)) emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

TApplication::TApplication() {
  Application = this;
  // Only the main window's close ends the program, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  DestroyForms();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { InitializeControls(); }

QString TApplication::Title() const { return FTitle; }

// Kept here only: Qt would append an application display name to the title
// of every window.
void TApplication::SetTitle(const QString& Value) { FTitle = Value; }

void TApplication::Adopt(TForm* Form, std::function<void()> Forget) {
  FForms.push_back(Owned{Form, std::move(Forget)});
  // The first window adopted is the main one. The queued connection lets its close event finish
  // before the loop is told to exit.
  if (FForms.size() == 1)
    QObject::connect(Form, &TForm::Closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int TApplication::Run() {
  TForm* main = MainForm();
  if (!main) return 0;
  main->show();
  const int code = QCoreApplication::exec();
  DestroyForms();
  return code;
}

void TApplication::DestroyForms() {
  while (!FForms.empty()) {
    // The entry leaves the list before its window is deleted, so MainForm() cannot return a window
    // under destruction. Only afterwards does forget clear the caller's pointer. Windows A, B, C
    // go as C, B, A.
    Owned last = std::move(FForms.back());
    FForms.pop_back();
    delete last.form;
    if (last.forget) last.forget();
  }
}
