/*
 * Takes the generator from its resource strings to its exit code. WinMain fills the title and
 * class name buffers, RegisterMainWindowClass copies the name and loads the icons into
 * g_mainWindowClass, and RunGenerator builds the owner window from those globals, so the three
 * steps must keep that order. The tone stream starts before the dialog is made, and a start that
 * fails ends the run with a message box and no dialog.
 */
#include "Program.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>

#include "Engine.h"
#include "GeneratorDialog.h"
#include "MessageBox.h"
#include "Resources.h"

namespace tirvel {

char g_mainTitle[100];
char g_mainClassName[100];
WindowClass g_mainWindowClass;

namespace {

struct FailureBox {
  StreamResult failure;
  const char* text;
  UINT type;
};

// Holds failures only: RunGenerator takes a result without a row here as a successful start, so a
// new failure value needs a row of its own.
constexpr FailureBox kFailureBoxes[] = {
    {StreamResult::NoDevice, "Can not find waveform output device.", MB_OK | MB_ICONEXCLAMATION},
    {StreamResult::Open, "Failed to open waveform output device.", MB_OK | MB_ICONEXCLAMATION},
    {StreamResult::NoMemory, "Not enough memory for the sound buffer.", MB_OK | MB_ICONEXCLAMATION},
    {StreamResult::Prepare, "Failed to prepare header", MB_OK | MB_ICONEXCLAMATION},
    {StreamResult::Timer, "Error setting timer", MB_OK},
    {StreamResult::Write, "Failed to write block to device", MB_OK | MB_ICONEXCLAMATION},
};

QIcon LoadIcons(std::initializer_list<const char*> files) {
  QIcon icon;
  for (const char* file : files) icon.addFile(QString::fromLatin1(file));
  return icon;
}

}  // namespace

OwnerWindow::OwnerWindow(const WindowClass& windowClass, const char* title) {
  setObjectName(windowClass.name);
  setWindowTitle(QString::fromUtf8(title));
  // The small icon takes the small sizes, the large one the rest.
  QIcon icon = windowClass.smallIcon;
  // Sizes the small icon already has are skipped, so its picture wins: with 32 and 16 in the large
  // icon and 16 in the small one, only the 32 is added.
  for (const QSize& size : windowClass.icon.availableSizes())
    if (!windowClass.smallIcon.availableSizes().contains(size)) icon.addPixmap(windowClass.icon.pixmap(size));
  setWindowIcon(icon);
  if (windowClass.menu == IDC_TIRVEL) {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);
    // "About" goes to the default handling, which does nothing.
    menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About ..."));
  }
}

void OwnerWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::exit(0);
}

int WinMain() {
  LoadStringA(IDS_APP_TITLE, g_mainTitle, sizeof g_mainTitle);
  LoadStringA(IDC_TIRVEL, g_mainClassName, sizeof g_mainClassName);
  RegisterMainWindowClass();
  RunGenerator();
  return 0;
}

void RegisterMainWindowClass() {
  g_mainWindowClass.name = QString::fromUtf8(g_mainClassName);
  g_mainWindowClass.icon = LoadIcons({":/tirvel/icon107-32.png", ":/tirvel/icon107-16.png"});
  g_mainWindowClass.smallIcon = LoadIcons({":/tirvel/icon108-16.png"});
  g_mainWindowClass.menu = IDC_TIRVEL;
}

int RunGenerator() {
  OwnerWindow owner(g_mainWindowClass, g_mainTitle);
  const StreamResult started = StartToneStream();
  for (const FailureBox& box : kFailureBoxes) {
    if (box.failure != started) continue;
    MessageBoxA(nullptr, box.text, nullptr, box.type);
    return 0;
  }
  // Declared after the owner, so the dialog is destroyed before the window it was given.
  GeneratorDialog dialog(&owner);
  dialog.exec();
  // While the dialog lives: a refill under way may still post to its status line.
  StopToneStream();
  return 0;
}

}  // namespace tirvel
