// Pelorin2's start-up with a probe: when the main window has been painted
// for the first time, one line goes to standard output and the window closes,
// which ends the program as its close button does.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#include "Pelorin2.h"
#include "Unit1.h"

namespace {

class FirstPaintProbe final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!reported_ && event->type() == QEvent::Paint && Form1 && watched == Form1) {
      reported_ = true;
      // After this paint has been delivered and flushed.
      QTimer::singleShot(0, [] {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        Form1->close();
      });
    }
    return false;
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  FirstPaintProbe probe;
  app.installEventFilter(&probe);
  return RunPelorin2();
}
