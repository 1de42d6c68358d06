// Pelorin2: the front-panel tone generator.
#include <QApplication>
#include <memory>

#include "MessageBox.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  return RunPelorin2();
}
