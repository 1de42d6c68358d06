// What the X server and the window manager are told of each window of the
// panel: its title (_NET_WM_NAME) exactly its caption, without the
// application's title, and for the about box a fixed frame with the system
// menu and the close box only, which the window manager does not minimise.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <functional>

#include "ControllerFixture.h"
#include "Forms.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"
#include "ToneGen.h"
#include "WindowManager.h"

namespace {

// One property of a window as xprop prints it after "NAME = ", empty when
// the window lacks it.
QString XProp(WId id, const char* name) {
  QProcess xprop;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  xprop.setProcessEnvironment(env);
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(id), QStringLiteral("-notype"), QString::fromLatin1(name)});
  if (!xprop.waitForFinished(5000)) return {};
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const QString prefix = QString::fromLatin1(name) + QStringLiteral(" = ");
  if (out.startsWith(prefix)) return out.mid(prefix.size());
  // WM_STATE comes as an indented block.
  if (out.startsWith(QString::fromLatin1(name) + QLatin1Char(':'))) return out.mid(qsizetype(std::strlen(name)) + 1).simplified();
  return {};
}

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Where the X server has the window's top-left corner on the screen.
QPoint ScreenPosition(WId id) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
  info.waitForFinished(5000);
  QPoint at(-1, -1);
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QString l = line.trimmed();
    if (l.startsWith(QStringLiteral("Absolute upper-left X:"))) at.setX(l.section(QLatin1Char(':'), 1).trimmed().toInt());
    if (l.startsWith(QStringLiteral("Absolute upper-left Y:"))) at.setY(l.section(QLatin1Char(':'), 1).trimmed().toInt());
  }
  return at;
}

bool UnderAWindowManager() { return !WindowManagerName().isEmpty(); }

// Until the window is on screen for the X server, and once a window manager
// runs, taken in by it (it then sets WM_STATE). Polls for at most 5 s.
bool WaitUntilMapped(WId id) {
  for (int i = 0; i < 250; ++i) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    info.waitForFinished(5000);
    const bool viewable = QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("IsViewable"));
    if (viewable && (!UnderAWindowManager() || !XProp(id, "_NET_WM_ALLOWED_ACTIONS").isEmpty())) return true;
    QTest::qWait(20);
  }
  return false;
}

struct WindowSeen {
  bool found = false, mapped = false;
  QString title, netWmName, allowedActions, wmState;
  Qt::WindowFlags flags;
  bool fixedSize = false;
  Qt::WindowModality modality = Qt::NonModal;
};

WindowSeen Inspect(QWidget* w) {
  WindowSeen seen;
  seen.found = true;
  seen.mapped = WaitUntilMapped(w->winId());
  seen.title = w->windowTitle();
  seen.flags = w->windowFlags();
  seen.fixedSize = w->minimumSize() == w->maximumSize();
  seen.modality = w->windowModality();
  seen.netWmName = XProp(w->winId(), "_NET_WM_NAME");
  seen.allowedActions = XProp(w->winId(), "_NET_WM_ALLOWED_ACTIONS");
  seen.wmState = XProp(w->winId(), "WM_STATE");
  return seen;
}

enum class Frame { None, CloseOnly, Box };

struct TitleRow {
  const char* name;
  // Shows the window the way the user does; for a modal one, returns once
  // it is closed again.
  std::function<void()> open;
  // The window to look at once it is up (null until then), and how to close it.
  std::function<QWidget*()> window;
  std::function<void(QWidget*)> close;
  const char* title;
  Frame frame;
};
void PrintTo(const TitleRow& r, std::ostream* os) { *os << r.name; }

QWidget* ActiveBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}
void PressEnter(QWidget* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); }

// The user's steps of the controller tests, for the table below.
struct Steps : ControllerFixture {
  using ControllerFixture::ClickCheckBox1;
  using ControllerFixture::FocusKnob;
  using ControllerFixture::Retype;
  using ControllerFixture::Widen;
};

// An edit box emptied and left: its exit check warns.
void LeaveEmptied(QLineEdit* box) {
  Steps::Retype(box, "");
  Steps::FocusKnob(Form1->iKnob2);
}

const TitleRow kTitleRows[] = {
    {"MainWindow", [] {}, [] { return static_cast<QWidget*>(Form1); }, [](QWidget*) {}, "Мелодан", Frame::None},
    {"AboutBox", [] { Click(Form1->SpeedButton4); },
     [] { return Form2->isVisible() ? static_cast<QWidget*>(Form2) : nullptr; },
     [](QWidget*) { Click(Form2->SpeedButton1); }, "О программе !", Frame::CloseOnly},
    {"FrequencyWarning",
     [] {
       Click(Form1->SpeedButton6);
       LeaveEmptied(Form1->Edit1);
     },
     ActiveBox, PressEnter, "Внимание!", Frame::Box},
    {"LevelWarning",
     [] {
       Click(Form1->SpeedButton7);
       LeaveEmptied(Form1->Edit2);
     },
     ActiveBox, PressEnter, "Внимание!", Frame::Box},
    {"DurationWarning",
     [] {
       Steps::Widen();
       Steps::ClickCheckBox1();
       LeaveEmptied(Form1->Edit3);
     },
     ActiveBox, PressEnter, "Внимание!", Frame::Box},
    // The component's range message, shown only while it is being designed.
    {"RangeBox",
     [] {
       TComponent form;
       form.SetDesigning(true);
       TToneGen tone(&form);
       tone.SetFrequency(5);
     },
     ActiveBox, PressEnter, "Error", Frame::Box},
};

class WindowTitleTest : public ControllerFixture, public ::testing::WithParamInterface<TitleRow> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ControllerFixture::SetUp();
    real = platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
  }
  void TearDown() override {
    platform::InstallMessageBoxes(std::move(real));
    ControllerFixture::TearDown();
  }
  // Opens the row's window, looks at it once it is up, closes it.
  WindowSeen OpenAndInspect() {
    WindowSeen seen;
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (busy || seen.found) return;
      QWidget* w = GetParam().window();
      if (!w || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
      busy = true;
      seen = Inspect(w);
      GetParam().close(w);
    });
    poll.start(20);
    GetParam().open();
    (void)QTest::qWaitFor([&] { return seen.found; }, 10000);
    poll.stop();
    return seen;
  }
  std::unique_ptr<platform::MessageBoxService> real;
};

TEST_P(WindowTitleTest, TitleIsTheCaptionAndTheFrameAsStored) {
  const TitleRow& row = GetParam();
  const WindowSeen seen = OpenAndInspect();
  ASSERT_TRUE(seen.found) << "the window did not come up";
  EXPECT_TRUE(seen.mapped);
  const QString title = QString::fromUtf8(row.title);
  EXPECT_EQ(seen.title, title);
  EXPECT_EQ(seen.netWmName, Quoted(title));
  EXPECT_FALSE(seen.netWmName.contains(QStringLiteral("Ostrel")));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const bool wm = UnderAWindowManager();
  switch (row.frame) {
    case Frame::None:
      EXPECT_TRUE(seen.flags & Qt::FramelessWindowHint);
      break;
    case Frame::CloseOnly:
      EXPECT_EQ(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
      EXPECT_TRUE(seen.flags & Qt::WindowTitleHint);
      EXPECT_TRUE(seen.flags & Qt::WindowSystemMenuHint);
      EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint);
      EXPECT_FALSE(seen.flags & Qt::WindowMinimizeButtonHint);
      EXPECT_FALSE(seen.flags & Qt::WindowMaximizeButtonHint);
      EXPECT_TRUE(seen.fixedSize);
      EXPECT_EQ(seen.modality, Qt::ApplicationModal);
      if (wm) {
        EXPECT_TRUE(seen.allowedActions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << seen.allowedActions.toStdString();
        EXPECT_TRUE(seen.allowedActions.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << seen.allowedActions.toStdString();
        for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"})
          EXPECT_FALSE(seen.allowedActions.contains(QString::fromLatin1(action))) << action;
      }
      break;
    case Frame::Box:
      EXPECT_EQ(seen.modality, Qt::ApplicationModal);
      break;
  }
  std::printf("    %s: _NET_WM_NAME = %s\n", row.name, seen.netWmName.toStdString().c_str());
  if (wm) std::printf("    %s: _NET_WM_ALLOWED_ACTIONS = %s\n", row.name, seen.allowedActions.toStdString().c_str());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTitleTest, ::testing::ValuesIn(kTitleRows),
                         [](const auto& info) { return std::string(info.param.name); });

class AboutBoxFrameTest : public ControllerFixture {};

// The window manager is asked, as Qt asks it for a user's minimise, to
// minimise the shown about box: it refuses, and neither window goes away.
TEST_F(AboutBoxFrameTest, WindowManagerDoesNotMinimiseTheAboutBox) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "no window manager";
  struct {
    bool up = false, mapped = false, moved = false, stillShown = false;
    QString aboutState, mainState, aboutNetState;
  } seen;
  bool busy = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (busy || seen.up || !Form2->isVisible() || !Form2->windowHandle()->isExposed()) return;
    busy = true;
    seen.up = true;
    seen.mapped = WaitUntilMapped(Form2->winId());
    const QPoint before = ScreenPosition(Form2->winId());
    Form2->showMinimized();
    // The window manager takes a client's requests in order: once the move
    // asked for after it is seen on the screen, the minimise request has
    // been dealt with.
    Form2->move(Form2->pos() + QPoint(7, 5));
    seen.moved = QTest::qWaitFor([&] { return ScreenPosition(Form2->winId()) == before + QPoint(7, 5); }, 5000);
    seen.aboutState = XProp(Form2->winId(), "WM_STATE");
    seen.aboutNetState = XProp(Form2->winId(), "_NET_WM_STATE");
    seen.mainState = XProp(Form1->winId(), "WM_STATE");
    seen.stillShown = Form2->isVisible() && Form2->windowHandle()->isExposed();
    Click(Form2->SpeedButton1);
  });
  poll.start(20);
  Click(Form1->SpeedButton4);
  poll.stop();
  ASSERT_TRUE(seen.up);
  EXPECT_TRUE(seen.mapped);
  EXPECT_TRUE(seen.moved);
  EXPECT_TRUE(seen.aboutState.contains(QStringLiteral("Normal"))) << seen.aboutState.toStdString();
  EXPECT_TRUE(seen.mainState.contains(QStringLiteral("Normal"))) << seen.mainState.toStdString();
  EXPECT_FALSE(seen.aboutNetState.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) << seen.aboutNetState.toStdString();
  EXPECT_TRUE(seen.stillShown);
  EXPECT_TRUE(Form2->isHidden());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
