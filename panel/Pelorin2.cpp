/*
 * Starts the panel program: names and pictures are set first, then Form1 and Form2 are created and
 * the message loop runs. Form1's button handler opens Form2, so both must exist before the loop.
 */
#include "Pelorin2.h"

#include <QApplication>
#include <QIcon>

#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"

QString Pelorin2Title() {
  return QStringLiteral("Мелодан Версия 4.0. До встречи на Morvik, с уважением Ostrel.");
}

void InitPelorin2Pictures() {
  // The static's initialiser runs once, so the later call from TForm1's constructor registers
  // nothing again.
  static const bool registered = [] {
    Q_INIT_RESOURCE(Pelorin2);
    return true;
  }();
  (void)registered;
}

int RunPelorin2() {
  TApplication application;
  application.Initialize();
  // The desktop matches the windows to the desktop entry by these names.
  QApplication::setApplicationName(QStringLiteral("Pelorin2"));
  QApplication::setOrganizationName(QStringLiteral("Pelorin"));
  QApplication::setOrganizationDomain(QStringLiteral("pelorin.org"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin2"));
  InitPelorin2Pictures();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/program.png")));
  application.SetTitle(Pelorin2Title());
  application.CreateForm(Form1);
  application.CreateForm(Form2);
  return application.Run();
}
