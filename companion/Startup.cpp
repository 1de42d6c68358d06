#include "Startup.h"

#include <QApplication>

#include "AlsaNames.h"
#include "AlsaWaveOut.h"
#include "Display.h"
#include "Program.h"
#include "QtMessageBoxes.h"
#include "SteadyTimers.h"

namespace tirvel {

int RunTirvel(int argc, char** argv) {
  if (!platform::RequireDisplay(argc, argv)) return 1;
  // Before any thread, the application object's among them: it sets the
  // sound plugins' environment.
  platform::NameStreamsAfter("Tirvel", "org.pelorin.Tirvel");
  QApplication application(argc, argv);
  // The window class (WM_CLASS) the desktop entry names, whatever the
  // program file is called.
  QApplication::setApplicationName(QStringLiteral("Tirvel"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Tirvel"));
  platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  platform::InstallWaveOut(platform::MakeAlsaWaveOut());
  platform::InstallTimers(platform::MakeSteadyTimers());
  return WinMain();
}

}  // namespace tirvel
