// Start-up and end, dragging the borderless window, the top bar and the
// about box, driven by mouse events through the platform.
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "PanelFixture.h"
#include "Pelorin2.h"

namespace {

// A point of Panel1's own surface: the margin left of the main panels.
const QPoint kPanel1Margin(5, 300);

// One mouse event of a scripted drag. The point is in the named control's own coordinates, and the
// button matters only for Press and Release, since DragTest passes no button on to Move.
struct DragStep {
  enum Kind { Press, Move, Release } kind;
  const char* on;  // "Panel1", "TForm1" or a control's name
  Qt::MouseButton button;
  QPoint at;
};

struct DragRow {
  const char* name;
  std::vector<DragStep> steps;
  // Net shift between the window's position before the first step and after the last, so a row
  // does not depend on where the window starts.
  QPoint moved;  // how far the window moved
};
void PrintTo(const DragRow& r, std::ostream* os) { *os << r.name; }


// Points are relative to Panel1, which travels with the window. After a move by (30, 20) the
// pointer is again over the pressed point, so the release is given at kPanel1Margin. Successive
// moves therefore add up: (-40, 7) and then (3, -11) give (-37, -4).
const DragRow kDrags[] = {
    {"LeftDragMovesTheWindow",
     {{DragStep::Press, "Panel1", Qt::LeftButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(30, 20)},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {30, 20}},
    {"EachMoveFollowsThePointer",
     {{DragStep::Press, "Panel1", Qt::LeftButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(-40, 7)},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(3, -11)},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {-37, -4}},
    {"PressAndReleaseWithoutMovingLeavesIt",
     {{DragStep::Press, "Panel1", Qt::LeftButton, kPanel1Margin},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {0, 0}},
    {"RightButtonDoesNotDrag",
     {{DragStep::Press, "Panel1", Qt::RightButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::RightButton, kPanel1Margin + QPoint(30, 20)},
      {DragStep::Release, "Panel1", Qt::RightButton, kPanel1Margin + QPoint(30, 20)}},
     {0, 0}},
    {"MiddleButtonDoesNotDrag",
     {{DragStep::Press, "Panel1", Qt::MiddleButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::MiddleButton, kPanel1Margin + QPoint(30, 20)},
      {DragStep::Release, "Panel1", Qt::MiddleButton, kPanel1Margin + QPoint(30, 20)}},
     {0, 0}},
    {"ReleaseOfTheRightButtonEndsALeftDrag",
     {{DragStep::Press, "Panel1", Qt::LeftButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(10, 0)},
      {DragStep::Press, "Panel1", Qt::RightButton, kPanel1Margin},
      {DragStep::Release, "Panel1", Qt::RightButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(50, 50)},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {10, 0}},
    {"PressOnAKnobNeverArms",
     {{DragStep::Press, "iKnob1", Qt::LeftButton, QPoint(5, 5)},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(30, 20)},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {0, 0}},
    {"PressOnAPanelInsidePanel1NeverArms",
     {{DragStep::Press, "Panel2", Qt::LeftButton, QPoint(3, 300)},
      {DragStep::Move, "Panel2", Qt::LeftButton, QPoint(33, 320)},
      {DragStep::Release, "Panel2", Qt::LeftButton, QPoint(33, 320)}},
     {0, 0}},
    {"PressOnALabelOverPanel1NeverArms",
     {{DragStep::Press, "iLabel2", Qt::LeftButton, QPoint(3, 3)},
      {DragStep::Move, "Panel1", Qt::LeftButton, kPanel1Margin + QPoint(30, 20)},
      {DragStep::Release, "Panel1", Qt::LeftButton, kPanel1Margin}},
     {0, 0}},
};

class DragTest : public PanelFixture, public ::testing::WithParamInterface<DragRow> {};

// Replays a row's events in order, then compares the total shift. The rows with a shift of (0, 0)
// prove that the wrong button, or a press on a child control, leaves the window where it was.
TEST_P(DragTest, MovesTheWindowOnlyForALeftPressOnPanel1) {
  ShowMainWindow();
  // Read after showing, because showing the window is what centres it; an earlier value would
  // count the centring as part of the drag.
  const QPoint start = Form1->pos();
  for (const DragStep& step : GetParam().steps) {
    QWidget* target = std::string_view(step.on) == "TForm1" ? static_cast<QWidget*>(Form1) : Find<QWidget>(step.on);
    // An assertion rather than an expectation, since the next lines send events to the target; the
    // name printed tells which step failed.
    ASSERT_NE(target, nullptr) << step.on;
    switch (step.kind) {
      case DragStep::Press: Press(target, step.button, step.at); break;
      case DragStep::Move: Move(target, step.at); break;
      case DragStep::Release: Release(target, step.button, step.at); break;
    }
  }
  EXPECT_EQ(Form1->pos() - start, GetParam().moved);
  // Each row ends with a release, so the drag must be disarmed by now even where it was never
  // armed.
  EXPECT_FALSE(Form1->FDragActive);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Window, DragTest, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks at the drag state itself rather than its effect. At (7, 600) Panel1 is bare, because
// Panel3 begins at x 9 and Panel2 at x 10. The anchor is kept in Panel1's coordinates, and the
// release clears only the armed flag as far as is checked here.
TEST_F(PanelFixture, DragAnchorIsThePressedPoint) {
  ShowMainWindow();
  Press(Form1->Panel1, Qt::LeftButton, QPoint(7, 600));
  EXPECT_TRUE(Form1->FDragActive);
  EXPECT_EQ(Form1->FDragStartX, 7);
  EXPECT_EQ(Form1->FDragStartY, 600);
  Release(Form1->Panel1, Qt::LeftButton, QPoint(7, 600));
  EXPECT_FALSE(Form1->FDragActive);
}

TEST_F(PanelFixture, NothingLimitsWhereTheWindowIsDragged) {
  ShowMainWindow();
  // Placed by hand after showing, which would otherwise centre it. From (10, 10) a move by (-200,
  // -150) must give (-190, -140), partly off the desktop, with no clamping at its edge.
  Form1->move(10, 10);
  Press(Form1->Panel1, Qt::LeftButton, kPanel1Margin);
  Move(Form1->Panel1, kPanel1Margin - QPoint(200, 150));
  Release(Form1->Panel1, Qt::LeftButton, kPanel1Margin);
  EXPECT_EQ(Form1->pos(), QPoint(-190, -140));
}

// The window's own surface, if a press ever reaches it, drags the same way.
TEST_F(PanelFixture, WindowSurfaceDragsLikePanel1) {
  // The signals are emitted directly, so the window need not be shown. Press at (4, 4) and move to
  // (24, 14) shift it by (20, 10), from (100, 100) to (120, 110). The last move comes after the
  // release and must change nothing.
  Form1->move(100, 100);
  emit Form1->MouseDown(Qt::LeftButton, Qt::NoModifier, 4, 4);
  emit Form1->MouseMove(Qt::NoModifier, 24, 14);
  emit Form1->MouseUp(Qt::LeftButton, Qt::NoModifier, 24, 14);
  emit Form1->MouseMove(Qt::NoModifier, 50, 50);
  EXPECT_EQ(Form1->pos(), QPoint(120, 110));
}

TEST_F(PanelFixture, MinimiseButtonMinimisesTheMainWindow) {
  ShowMainWindow();
  Click(Form1->SpeedButton2);
  EXPECT_TRUE(Form1->isMinimized());
  // Qt still counts a minimised window as visible, so this tells minimising apart from hiding.
  EXPECT_TRUE(Form1->isVisible());
}

// Compared line by line with the text box, so leading blanks and the three empty lines at the end
// count.
const char* const kAboutLines[] = {
    "                    ",
    "                     Мелодан.",
    "",
    "  Автор: коллектив проекта Pelorin2  Ostrel",
    "             город и область не указаны",
    "             Версия  4.0",
    "",
    "",
    "",
};

// What was observed while the about box was open. The flags start as false, so a look that never
// took place fails the expectations.
struct ModalSeen {
  bool visible = false;
  bool modal = false;
  bool mainBlocked = false;
  QString caption;
  QStringList lines;
  QPoint pos;
};

// Presses "О программе." and, inside the modal showing, looks at the about
// box, tries the main window's minimise button, then closes the box the way
// given.
ModalSeen ShowAboutBoxAndClose(bool withOkButton) {
  ModalSeen seen;
  // Queued before the click, because the click on SpeedButton4 does not return until the box is
  // closed. The timer fires inside the modal loop, while the local captured by reference is still
  // alive.
  QTimer::singleShot(0, [&] {
    seen.visible = Form2->isVisible();
    seen.modal = QApplication::activeModalWidget() == Form2;
    seen.caption = Form2->windowTitle();
    seen.lines = Form2->RichEdit1->Lines();
    seen.pos = Form2->pos();
    Click(Form1->SpeedButton2);
    // The click just made on the minimise button must have had no effect; a main window that is
    // not minimised means the modal box held it back.
    seen.mainBlocked = !Form1->isMinimized();
    if (withOkButton) Click(Form2->SpeedButton1);
    else Form2->close();
  });
  Click(Form1->SpeedButton4);
  return seen;
}

TEST_F(PanelFixture, AboutBoxIsModalWithItsNineLinesEveryTime) {
  ShowMainWindow();
  QStringList expected;
  for (const char* line : kAboutLines) expected << QString::fromUtf8(line);
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // Integer division, as for the main window: on a 1920 by 1080 desktop the 271 by 151 box belongs
  // at (824, 464).
  const QPoint centred(desktop.left() + (desktop.width() - 271) / 2, desktop.top() + (desktop.height() - 151) / 2);
  // Both ways of closing are followed by another showing, which proves that the same box can be
  // opened again with its text and place intact.
  for (bool withOk : {true, false, true}) {
    const ModalSeen seen = ShowAboutBoxAndClose(withOk);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.mainBlocked);
    EXPECT_EQ(seen.caption, QStringLiteral("О программе !"));
    EXPECT_EQ(seen.lines, expected);
    EXPECT_EQ(seen.pos, centred);
    // Closed by "ОК" or its close box: hidden, not destroyed, main window usable.
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// Start-up with the real application object: the names before the first
// window, the title, the main window shown and the about box hidden; the
// close button ends the loop with exit code 0 and destroys both windows.
TEST(StartUp, CloseButtonEndsTheProgramWithExitCodeZero) {
  // Declared first so that it outlives the whole run of the program below.
  platform::testing::ScopedRecordingSound sound;
  // Values are copied while the program runs, since both window pointers are null once RunPelorin2
  // has returned.
  struct Seen {
    QString title, displayName, name, organisation, desktopFile;
    bool mainShown = false, aboutHidden = false, mainIsFirst = false;
  } seen;
  QTimer::singleShot(0, [&] {
    // The null checks turn an object that was not created into an empty title or a false flag,
    // which the expectations then report.
    seen.title = Application ? Application->Title() : QString();
    seen.displayName = QGuiApplication::applicationDisplayName();
    seen.name = QCoreApplication::applicationName();
    seen.organisation = QCoreApplication::organizationName();
    seen.desktopFile = QGuiApplication::desktopFileName();
    seen.mainShown = Form1 && Form1->isVisible();
    seen.aboutHidden = Form2 && Form2->isHidden();
    seen.mainIsFirst = Application && Application->MainForm() == Form1;
    // Last in the lambda, because this click ends the program and everything above has to be read
    // before that.
    Click(Form1->SpeedButton1);
  });
  // A watchdog: a close that fails to end the loop fails the test instead of hanging.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Code 99 cannot be mistaken for the expected 0, so a timeout shows up in the check of the exit
  // code after 10 seconds.
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  const int code = RunPelorin2();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen.title, QStringLiteral("Мелодан Версия 4.0. До встречи на Morvik, с уважением Ostrel."));
  // Qt would append a display name to every window's title.
  EXPECT_FALSE(seen.displayName.contains(QStringLiteral("Ostrel"))) << seen.displayName.toStdString();
  EXPECT_EQ(seen.name, QStringLiteral("Pelorin2"));
  EXPECT_EQ(seen.organisation, QStringLiteral("Pelorin"));
  EXPECT_EQ(seen.desktopFile, QStringLiteral("org.pelorin.Pelorin2"));
  EXPECT_TRUE(seen.mainShown);
  EXPECT_TRUE(seen.aboutHidden);
  EXPECT_TRUE(seen.mainIsFirst);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Form2, nullptr);
}

}  // namespace
