// Brings the main window into a state for a screenshot and holds it there:
//   panel_shots endless     widened, an endless tone at 1000 Hz and level 75,
//                           the running bar moving
//   panel_shots subranges   the sub-range list dropped down
//   panel_shots chosen      the list closed on "1000 - 3000 гц"
//   panel_shots about       the about box shown over the main window
//   panel_shots warning     the real "Внимание!" box of an emptied frequency box
// Prints "ready" when the state is reached (for the two boxes: once the box
// is on screen, with its window id on the same line) and ends after the given
// seconds (default 10). Sound goes to the recording double: nothing is heard;
// the warning box is the real one, every other box the recording double's.
// Under openbox on a private X server, for example:
//   tests/support/with-xvfb.sh --openbox sh -c \
//     'build/tests/panel/panel_shots about 5 | { read r; import -window root about.png; cat >/dev/null; }'
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "Forms.h"
#include "PanelFixture.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"

namespace {

void Key(Qt::Key key, int times) {
  for (int i = 0; i < times; ++i) QTest::keyClick(Form1->windowHandle(), key);
}

void Endless() {
  Click(Form1->SpeedButton5);
  Click(Form1->iKnob1, Form1->iKnob1->rect().center());
  Key(Qt::Key_PageUp, 5);
  Click(Form1->iKnob2, Form1->iKnob2->rect().center());
  Key(Qt::Key_PageUp, 75);
  Click(Form1->LbButton1);
}

void SubRanges() {
  Click(Form1->SpeedButton3);
  Click(Form1->ComboBox1);
}

void Chosen() {
  Click(Form1->SpeedButton3);
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down, 5);
}

// Both open a modal box whose loop runs until the program ends.
void About() { Click(Form1->SpeedButton4); }

void Warning() {
  platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  Click(Form1->SpeedButton6);
  Click(Form1->Edit1);
  Form1->Edit1->clear();
  Click(Form1->iKnob2, Form1->iKnob2->rect().center());
}

void ReadyWhenABoxIsUp() {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    poll->stop();
    std::printf("ready 0x%llx\n", static_cast<unsigned long long>(box->winId()));
    std::fflush(stdout);
  });
  poll->start(20);
}

}  // namespace

int main(int argc, char** argv) {
  const char* state = argc > 1 ? argv[1] : "endless";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  QApplication app(argc, argv);
  platform::testing::ScopedRecordingSound sound;
  platform::testing::ScopedRecordingMessageBoxes boxes;
  TApplication application;
  application.Initialize();
  application.SetTitle(Pelorin2Title());
  application.CreateForm(Form1);
  application.CreateForm(Form2);
  QTimer::singleShot(300, [state] {
    Form1->activateWindow();
    (void)QTest::qWaitForWindowActive(Form1);
    if (std::strcmp(state, "about") == 0 || std::strcmp(state, "warning") == 0) {
      ReadyWhenABoxIsUp();
      if (state[0] == 'a') About();
      else Warning();
      return;
    }
    if (std::strcmp(state, "subranges") == 0)
      SubRanges();
    else if (std::strcmp(state, "chosen") == 0)
      Chosen();
    else
      Endless();
    std::printf("ready\n");
    std::fflush(stdout);
  });
  // Ends a modal box's loop too: the boxes close with the program.
  QTimer::singleShot(seconds * 1000, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QApplication::exit(0);
  });
  return application.Run();
}
