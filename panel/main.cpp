// Pelorin2: the front-panel tone generator.
#include <QApplication>
#include <memory>

#include "AlsaSound.h"
#include "Display.h"
#include "MessageBox.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"
#include "SoundSystem.h"

int main(int argc, char* argv[]) {
  if (!platform::RequireDisplay(argc, argv)) return 1;
  // First, while this is the only thread: the backend may name the stream
  // in the environment.
  platform::InstallSound(platform::MakeAlsaSound("Pelorin2", "org.pelorin.Pelorin2"));
  int code = 0;
  {
    QApplication app(argc, argv);
    platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
    code = RunPelorin2();
    platform::InstallMessageBoxes(nullptr);
  }
  platform::InstallSound(nullptr);
  return code;
}
