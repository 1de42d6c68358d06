/*
 * Creates the Qt application, installs the message-box, sound and timer services, and only then
 * runs WinMain, whose result becomes the exit code.
 */
#include <QApplication>

#include "AlsaWaveOut.h"
#include "Program.h"
#include "QtMessageBoxes.h"
#include "SteadyTimers.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Tirvel"));
  platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  platform::InstallWaveOut(platform::MakeAlsaWaveOut());
  platform::InstallTimers(platform::MakeSteadyTimers());
  return tirvel::WinMain();
}
