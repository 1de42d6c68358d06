// Tirvel's start-up and shutdown: a hidden owner window, the tone stream, one
// message box for a stream that cannot start, the modal generator dialog, and
// the stop. Qt's application object stands for the module instance, so the
// entry points take none.
#pragma once
#include <QIcon>
#include <QMainWindow>
#include <QString>

namespace tirvel {

// What the hidden main window is made from.
struct WindowClass {
  QString name;
  QIcon icon;       // large, with a small picture of its own
  QIcon smallIcon;  // what title bars and task lists show
  int menu = 0;
};

extern char g_mainTitle[100];
extern char g_mainClassName[100];
extern WindowClass g_mainWindowClass;

// The dialog's owner. It is never shown; its menu's "E&xit" would close it
// and end the application's event loop.
class OwnerWindow : public QMainWindow {
 public:
  OwnerWindow(const WindowClass& windowClass, const char* title);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// Returns 0, the exit code, in every case.
int WinMain();
void RegisterMainWindowClass();
int RunGenerator();

}  // namespace tirvel
