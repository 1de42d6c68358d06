// Brings the main window into a state for a screenshot and holds it there:
//   panel_shots endless     widened, an endless tone at 1000 Hz and level 75,
//                           the running bar moving
//   panel_shots subranges   the sub-range list dropped down
//   panel_shots chosen      the list closed on "1000 - 3000 гц"
// Prints "ready" when the state is reached and ends after the given seconds
// (default 10). Sound goes to the recording double: nothing is heard.
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "Forms.h"
#include "PanelFixture.h"
#include "Pelorin2.h"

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
    if (std::strcmp(state, "subranges") == 0)
      SubRanges();
    else if (std::strcmp(state, "chosen") == 0)
      Chosen();
    else
      Endless();
    std::printf("ready\n");
    std::fflush(stdout);
  });
  QTimer::singleShot(seconds * 1000, [] { QApplication::exit(0); });
  return application.Run();
}
