// Tirvel's windows on a real X server (tests/support/with-xvfb.sh), with or
// without a window manager: the dialog "Генератор", whose owner is never
// shown, and the box of a stream that cannot start. The window manager
// offers neither minimise, resize nor maximise, refuses a minimise request,
// and a full-screen request leaves the window's size; each window keeps its
// place in a task list, so where icewm
// minimises it all the same from its task bar, the task bar gives it back.
// The stream runs on the clocked doubles; the boxes are the real ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "EngineFixture.h"
#include "Program.h"
#include "QtMessageBoxes.h"
#include "XWindows.h"

namespace tirvel::testing {
namespace {

using namespace xwindows;

struct WindowRow {
  const char* name;
  std::function<void(StreamDoubles&)> arrange;
  const char* title;
};

const WindowRow kWindows[] = {
    {"Dialog", [](StreamDoubles&) {}, "Генератор"},
    {"NoDeviceBox", [](StreamDoubles& d) { d.device().devices = 0; }, "Error"},
};

class DesktopTest : public ::testing::TestWithParam<WindowRow> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
    GetParam().arrange(doubles);
  }
  void TearDown() override { platform::InstallMessageBoxes(nullptr); }

  // The program from its entry point; Act runs on its window once that is
  // on screen, then Esc closes it.
  void RunWith(const std::function<void(QWidget*)>& act) {
    bool busy = false, done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (busy || !window || !window->windowHandle() || !window->windowHandle()->isExposed()) return;
      busy = true;
      act(window);
      QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
      done = true;
    });
    poll.start(20);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_TRUE(done) << "the window did not come up";
  }

  StreamDoubles doubles;
};

TEST_P(DesktopTest, FrameWithoutMinimiseInTheTaskList) {
  struct {
    bool mapped = false, answered = false, away = false, shown = false;
    QString title, wmState;
    QStringList actions, netState;
  } seen;
  RunWith([&](QWidget* window) {
    const WId id = window->winId();
    seen.mapped = WaitUntilMapped(id);
    seen.title = window->windowTitle();
    seen.actions = AllowedActions(id);
    AwayWatch watch(window);
    Xdotool({QStringLiteral("windowminimize"), Id(id)});
    seen.answered = RoundTrip(id);
    QTest::qWait(50);
    seen.away = watch.seen;
    seen.wmState = WmState(id);
    seen.netState = NetState(id);
    seen.shown = window->isVisible() && window->windowHandle()->isExposed();
  });
  EXPECT_TRUE(seen.mapped);
  EXPECT_EQ(seen.title, QString::fromUtf8(GetParam().title));
  ExpectFixedFrame(seen.actions, false);
  EXPECT_FALSE(seen.netState.contains(QStringLiteral("SKIP_TASKBAR")));
  if (!UnderAWindowManager()) return;
  EXPECT_TRUE(seen.answered);
  EXPECT_FALSE(seen.away);
  EXPECT_EQ(seen.wmState.toStdString(), "Normal");
  EXPECT_FALSE(seen.netState.contains(QStringLiteral("HIDDEN")));
  EXPECT_TRUE(seen.shown);
}

// Full screen, asked of the window manager, leaves the window as it was
// (icewm grants it to every window; the window then takes its size back).
TEST_P(DesktopTest, FullScreenRequestLeavesItsSize) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "no window manager to ask";
  struct {
    QSize before, after, qt;
    bool answered = false, settled = false;
    QStringList netState;
  } seen;
  RunWith([&](QWidget* window) {
    const WId id = window->winId();
    ASSERT_TRUE(WaitUntilMapped(id));
    seen.before = Info(id).geometry.size();
    Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("add,fullscreen")});
    seen.answered = RoundTrip(id);
    seen.settled = WaitFor([&] {
      return Info(id).geometry.size() == seen.before && window->size() == seen.before &&
             !NetState(id).contains(QStringLiteral("FULLSCREEN"));
    });
    (void)RoundTrip(id);
    seen.after = Info(id).geometry.size();
    seen.qt = window->size();
    seen.netState = NetState(id);
  });
  EXPECT_TRUE(seen.answered);
  EXPECT_TRUE(seen.settled);
  EXPECT_EQ(seen.after.width(), seen.before.width());
  EXPECT_EQ(seen.after.height(), seen.before.height());
  EXPECT_EQ(seen.qt.width(), seen.before.width());
  EXPECT_EQ(seen.qt.height(), seen.before.height());
  EXPECT_FALSE(seen.netState.contains(QStringLiteral("FULLSCREEN")));
}

// icewm minimises the active window at a click on its task button, whatever
// the window asked for; a second click brings it back.
TEST_P(DesktopTest, TaskButtonGivesBackWhatItMinimised) {
  if (WindowManager() != QLatin1String("icewm")) GTEST_SKIP() << "no task bar";
  struct {
    bool mapped = false, away = false, listed = false, back = false;
  } seen;
  RunWith([&](QWidget* window) {
    const WId id = window->winId();
    seen.mapped = WaitUntilMapped(id);
    AwayWatch watch(window);
    ASSERT_TRUE(WaitFor([] { return TaskButtons().size() == 1; })) << TaskButtons().size() << " task buttons";
    ClickAt(TaskButtons().first().center());
    seen.away = WaitFor([&] { return watch.seen && WmState(id) == QLatin1String("Iconic"); });
    seen.listed = TaskButtons().size() == 1;
    ClickAt(TaskButtons().first().center());
    seen.back = WaitFor([&] {
      return !window->isMinimized() && window->windowHandle()->isExposed() && WmState(id) == QLatin1String("Normal") &&
             ActiveWindow() == id;
    });
  });
  EXPECT_TRUE(seen.mapped);
  EXPECT_TRUE(seen.away) << "icewm did not minimise it";
  EXPECT_TRUE(seen.listed);
  EXPECT_TRUE(seen.back);
}

INSTANTIATE_TEST_SUITE_P(Windows, DesktopTest, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirvel::testing
