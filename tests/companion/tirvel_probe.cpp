// Tirvel as it starts (RunTirvel), with a line protocol on standard input for
// tests that drive the real program from outside: "name" prints the output
// device's name as the engine read it; "close" (or the end of input) presses
// Esc in the open dialog, as the user closes it.
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <string>

#include "Engine.h"
#include "Startup.h"

namespace {

void PressEscape() {
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  }
}

void Answer(const std::string& line) {
  if (line == "name") {
    std::printf("%s\n", tirvel::g_deviceCaps.szPname);
    std::fflush(stdout);
  } else if (line == "close") {
    PressEscape();
  }
}

// Called as the application object is made.
void WatchStandardInput() {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
    static std::string pending;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      notifier->setEnabled(false);
      PressEscape();
      return;
    }
    pending.append(buffer, size_t(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      Answer(pending.substr(0, end));
  });
}

}  // namespace

int main(int argc, char** argv) {
  qAddPreRoutine(WatchStandardInput);
  return tirvel::RunTirvel(argc, argv);
}
