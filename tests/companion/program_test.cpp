// Tirvel's start-up and shutdown through WinMain, against the clocked
// doubles and the recording message boxes: each way the stream can fail, and
// each way the dialog ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "EngineFixture.h"
#include "FailingAllocation.h"
#include "GeneratorDialog.h"
#include "Program.h"
#include "RecordingMessageBoxes.h"
#include "ShownWindows.h"
#include "Resources.h"

namespace tirvel::testing {
namespace {

using platform::testing::ScopedRecordingMessageBoxes;

// The dialog has an owner window but is still a top-level widget, so the scan finds it; the
// visibility check leaves out one not yet shown or already closed.
GeneratorDialog* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<GeneratorDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Runs `action` on the open dialog from inside its modal loop, then WinMain's result.
int RunWithDialog(const std::function<void(GeneratorDialog&)>& action) {
  bool acted = false;
  // The timer is set before WinMain blocks and fires once an event loop runs, which is the
  // dialog's own. The action must end the dialog, or WinMain does not return.
  QTimer::singleShot(0, [&] {
    GeneratorDialog* dialog = OpenDialog();
    // No dialog leaves acted false, which fails the test below instead of passing unseen.
    if (!dialog) return;
    acted = true;
    action(*dialog);
  });
  const int result = WinMain();
  EXPECT_TRUE(acted) << "the dialog never opened";
  return result;
}

struct EndingRow {
  const char* name;
  std::function<void(GeneratorDialog&)> end;
};

class EndingTest : public ::testing::TestWithParam<EndingRow> {
 protected:
  // Built before WinMain runs and destroyed after it, so the program finds the doubles in place
  // from start to stop.
  StreamDoubles doubles;
  ScopedRecordingMessageBoxes boxes;
};

// The log is cleared just before the ending, so the four calls left come from the stop alone:
// timer, reset, unprepare, close. The stream is seen playing first, as the later checks would also
// pass for one that never started.
TEST_P(EndingTest, EndsWithTheStreamStoppedAndExitCodeZero) {
  bool playedWhileOpen = false;
  const int result = RunWithDialog([&](GeneratorDialog& dialog) {
    doubles.clock().Advance(1000);
    playedWhileOpen = doubles.device().Playing();
    doubles.log.Clear();
    GetParam().end(dialog);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(playedWhileOpen);
  const auto calls = doubles.log.Calls();
  // Fatal, as the indexing below needs all four entries.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "timeKillEvent 1");
  EXPECT_EQ(calls[1], "waveOutReset");
  EXPECT_EQ(calls[3], "waveOutClose");
  EXPECT_FALSE(doubles.device().Playing());
  EXPECT_FALSE(doubles.device().IsOpen());
  EXPECT_EQ(doubles.clock().RunningTimers(), 0u);
  EXPECT_EQ(g_sampleBuffer, nullptr);
  EXPECT_TRUE(boxes->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTest,
    ::testing::Values(
        EndingRow{"OkButton",
                  [](GeneratorDialog& d) {
                    QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(IDOK)), Qt::LeftButton);
                  }},
        EndingRow{"EscapeKey", [](GeneratorDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        EndingRow{"CloseBox", [](GeneratorDialog& d) { d.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTest, HiddenOwnerWindowAndTheDeviceNameAfterThirtyFiveSeconds) {
  StreamDoubles doubles;
  ScopedRecordingMessageBoxes boxes;
  doubles.device().deviceName = "Speakers";
  // Read while the dialog is open and checked after WinMain has returned. ownerVisible starts as
  // true, so a missing owner window fails the test rather than looking hidden.
  std::string before, after, owner, ownerClass, menus;
  bool ownerVisible = true;
  QList<QSize> iconSizes;
  QSize picture;
  const int result = RunWithDialog([&](GeneratorDialog& dialog) {
    auto* status = qobject_cast<QLabel*>(dialog.Control(IDC_STATUS));
    // The start's sleep has already taken 200 ms: 200 + 34,800 = 35,000 ms, which is 70 ticks of
    // 500 ms.
    doubles.clock().Advance(34'800);  // to the 70th tick, 35 s after the timer started
    before = status->text().toStdString();
    QCoreApplication::processEvents();
    after = status->text().toStdString();
    auto* window = qobject_cast<QMainWindow*>(dialog.parentWidget());
    // Without a QMainWindow as parent the strings stay empty, and the checks at the end report it
    // without a null access.
    if (window) {
      owner = window->windowTitle().toStdString();
      ownerClass = window->objectName().toStdString();
      ownerVisible = window->isVisible();
      iconSizes = window->windowIcon().availableSizes();
      for (QAction* menu : window->menuBar()->actions()) {
        menus += menu->text().toStdString() + ":";
        for (QAction* item : menu->menu()->actions()) menus += " " + item->text().toStdString();
        menus += ";";
      }
    }
    picture = qobject_cast<QLabel*>(dialog.Control(IDC_PICTURE))->pixmap().size();
    dialog.accept();
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(before, kCreditLine);  // the update is queued, not made on the timer's side
  EXPECT_EQ(after, "Speakers");
  EXPECT_EQ(owner, "TIRVEL");
  EXPECT_EQ(ownerClass, "TIRVEL");
  EXPECT_FALSE(ownerVisible);
  EXPECT_EQ(menus, "&File: E&xit;&Help: &About ...;");
  EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
  EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
  EXPECT_EQ(picture, QSize(87, 57));
}

struct FailureRow {
  const char* name;
  std::function<void(StreamDoubles&)> arrange;
  std::string text;
  UINT type;
};

class FailureTest : public ::testing::TestWithParam<FailureRow> {};

// Whichever step fails, the program gives its message, skips the dialog and still returns 0. The
// boxes are recorded instead of shown, so an empty title list means that no window at all came up.
TEST_P(FailureTest, ShowsOneBoxNoDialogAndExitsWithZero) {
  StreamDoubles doubles;
  ScopedRecordingMessageBoxes boxes;
  ShownWindows shown;
  // The failure is arranged after the doubles exist and before WinMain starts the stream.
  GetParam().arrange(doubles);
  EXPECT_EQ(WinMain(), 0);
  // Disarmed before a fatal assertion can end the test early.
  g_failNothrowArrayOfSize = 0;
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, GetParam().text);
  EXPECT_EQ(boxes->boxes[0].style, GetParam().type);
  EXPECT_EQ(boxes->boxes[0].owner, nullptr);
  EXPECT_EQ(boxes->boxes[0].caption, "<default>");
  EXPECT_TRUE(shown.titles.empty());
}

// The timer failure is the one row with MB_OK alone; the others add the exclamation icon.
constexpr UINT kExclamation = MB_OK | MB_ICONEXCLAMATION;
INSTANTIATE_TEST_SUITE_P(
    StreamFailures, FailureTest,
    ::testing::Values(
        FailureRow{"NoDevice", [](StreamDoubles& d) { d.device().devices = 0; },
                   "Can not find waveform output device.", kExclamation},
        FailureRow{"Open", [](StreamDoubles& d) { d.device().openResult = MMSYSERR_ALLOCATED; },
                   "Failed to open waveform output device.", kExclamation},
        FailureRow{"NoMemory", [](StreamDoubles&) { g_failNothrowArrayOfSize = kBufferSamples * 2; },
                   "Not enough memory for the sound buffer.", kExclamation},
        FailureRow{"Prepare", [](StreamDoubles& d) { d.device().prepareResult = MMSYSERR_NOMEM; },
                   "Failed to prepare header", kExclamation},
        FailureRow{"Timer", [](StreamDoubles& d) { d.clock().refuseTimers = true; }, "Error setting timer",
                   MB_OK},
        FailureRow{"Write", [](StreamDoubles& d) { d.device().writeResult = MMSYSERR_NOMEM; },
                   "Failed to write block to device", kExclamation}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirvel::testing
