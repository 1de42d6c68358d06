// What the X server and the window manager are told of each window of the
// panel: its title (_NET_WM_NAME) exactly its caption, without the
// application's title; a frame the window manager cannot resize, maximise
// or put full screen, and for the about box and the warnings no minimise; a
// modal box the window manager takes off the screen comes back at a press on
// the window it blocks, or at a request to close that window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <functional>
#include <tuple>

#include "ControllerFixture.h"
#include "Forms.h"
#include "Pelorin2.h"
#include "QtMessageBoxes.h"
#include "ToneGen.h"
#include "XWindows.h"

namespace {

using namespace xwindows;

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

struct WindowSeen {
  bool found = false, mapped = false;
  QString title, netWmName;
  QStringList allowedActions, netState;
  QString wmState;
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
  seen.allowedActions = AllowedActions(w->winId());
  seen.netState = NetState(w->winId());
  seen.wmState = WmState(w->winId());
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

// The main window shown and active, with the real message boxes.
class DesktopFixture : public ControllerFixture {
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
  std::unique_ptr<platform::MessageBoxService> real;
};

class WindowTitleTest : public DesktopFixture, public ::testing::WithParamInterface<TitleRow> {
 protected:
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
  // Every window keeps the size the program gives it.
  EXPECT_TRUE(seen.fixedSize);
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
      EXPECT_EQ(seen.modality, Qt::ApplicationModal);
      break;
    case Frame::Box:
      EXPECT_EQ(seen.modality, Qt::ApplicationModal);
      break;
  }
  // The main window is minimised from its top bar; the boxes never are.
  ExpectFixedFrame(seen.allowedActions, row.frame == Frame::None);
  // Each has its place in a task list.
  EXPECT_FALSE(seen.netState.contains(QStringLiteral("SKIP_TASKBAR")));
  if (UnderAWindowManager()) EXPECT_EQ(seen.wmState, QStringLiteral("Normal"));
  std::printf("    %s: _NET_WM_NAME = %s\n", row.name, seen.netWmName.toStdString().c_str());
  if (UnderAWindowManager())
    std::printf("    %s: _NET_WM_ALLOWED_ACTIONS = %s\n", row.name, seen.allowedActions.join(QStringLiteral(", ")).toStdString().c_str());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTitleTest, ::testing::ValuesIn(kTitleRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The modal boxes, by how the user opens and closes them.
const TitleRow& Row(const char* name) {
  for (const TitleRow& row : kTitleRows)
    if (std::strcmp(row.name, name) == 0) return row;
  std::abort();
}

// A screenshot of the screen at a step, into the folder that
// PELORIN_SCREENSHOTS names, where the developer asks for them.
void Screenshot(const std::string& name) {
  if (const char* folder = std::getenv("PELORIN_SCREENSHOTS"))
    Tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                   QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png")});
}

// What the user does to the window that a box blocks.
enum class Owner { PressOnPanel, PressOnCloseButton, CloseRequest };

const char* OwnerName(Owner owner) {
  switch (owner) {
    case Owner::PressOnPanel: return "PressOnPanel";
    case Owner::PressOnCloseButton: return "PressOnCloseButton";
    case Owner::CloseRequest: return "CloseRequest";
  }
  return "";
}

// Opens a box as the user does, runs Act on it once it is on screen, then
// closes it.
class ModalBoxTest : public DesktopFixture {
 protected:
  void WithBox(const TitleRow& row, const std::function<void(QWidget*)>& act) {
    bool busy = false, done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (busy) return;
      QWidget* box = row.window();
      if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
      busy = true;
      act(box);
      row.close(box);
      done = true;
    });
    poll.start(20);
    row.open();
    poll.stop();
    EXPECT_TRUE(done) << "the box did not come up";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
};

// Taken off the screen by the window manager: icewm minimises the active
// window at a click on its task button (the box came last, so its button is
// the last); elsewhere the box is unmapped, as a window manager hides one.
void TakeAway(QWidget* box) {
  if (WindowManager() == QLatin1String("icewm")) {
    ASSERT_TRUE(WaitFor([] { return TaskButtons().size() == 2; })) << TaskButtons().size() << " task buttons";
    ClickAt(TaskButtons().last().center());
  } else {
    Xdotool({QStringLiteral("windowunmap"), Id(box->winId())});
  }
}

// A box (a row of kTitleRows), and what the user does to its owner.
class ModalBoxBackTest : public ModalBoxTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, Owner>> {};

TEST_P(ModalBoxBackTest, BoxTakenAwayComesBackAtTheOwner) {
  const auto [boxName, owner] = GetParam();
  if (owner == Owner::CloseRequest && !UnderAWindowManager()) GTEST_SKIP() << "no window manager to ask";
  const QPoint mainAt = Form1->pos();
  struct {
    bool mapped = false, away = false, back = false, active = false, above = false;
    QStringList netState;
  } seen;
  WithBox(Row(boxName), [&](QWidget* box) {
    seen.mapped = WaitUntilMapped(box->winId());
    AwayWatch watch(box);
    TakeAway(box);
    seen.away = WaitFor([&] { return watch.seen; });
    switch (owner) {
      case Owner::PressOnPanel:
        ClickAt(Form1->Panel1->mapToGlobal(QPoint(5, 300)));
        break;
      case Owner::PressOnCloseButton:
        ClickAt(Form1->SpeedButton1->mapToGlobal(Form1->SpeedButton1->rect().center()));
        break;
      case Owner::CloseRequest:
        Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), Id(Form1->winId())});
        break;
    }
    const WId id = box->winId();
    seen.back = WaitFor([&] {
      return box->isVisible() && !box->isMinimized() && box->windowHandle()->isExposed() && Info(id).viewable &&
             (!UnderAWindowManager() || WmState(id) == QLatin1String("Normal"));
    });
    seen.active = WaitFor([&] {
      return QApplication::activeWindow() == box && (!UnderAWindowManager() || ActiveWindow() == id);
    });
    seen.above = StackedAbove(id, Form1->winId());
    seen.netState = NetState(id);
    Screenshot(std::string(boxName) + "-" + OwnerName(owner) + "-" + WindowManager().toStdString());
  });
  EXPECT_TRUE(seen.mapped);
  EXPECT_TRUE(seen.away) << "the box was never taken off the screen";
  EXPECT_TRUE(seen.back);
  EXPECT_TRUE(seen.active);
  EXPECT_TRUE(seen.above);
  EXPECT_FALSE(seen.netState.contains(QStringLiteral("HIDDEN"))) << seen.netState.join(QLatin1Char(' ')).toStdString();
  if (UnderAWindowManager())
    EXPECT_TRUE(seen.netState.contains(QStringLiteral("MODAL"))) << seen.netState.join(QLatin1Char(' ')).toStdString();
  // The press and the close request went to a blocked window: nothing else happened.
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_FALSE(Form1->FDragActive);
  EXPECT_EQ(Form1->pos(), mainAt);
  EXPECT_TRUE(Starts().empty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, ModalBoxBackTest,
                         ::testing::Combine(::testing::Values("AboutBox", "FrequencyWarning", "RangeBox"),
                                            ::testing::Values(Owner::PressOnPanel, Owner::PressOnCloseButton,
                                                              Owner::CloseRequest)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + OwnerName(std::get<1>(info.param));
                         });

class ModalBoxMinimiseTest : public ModalBoxTest, public ::testing::WithParamInterface<const char*> {};

// The window manager is asked (with the message a client sends for a user's
// minimise) to minimise the shown box: it refuses, and neither window goes
// away.
TEST_P(ModalBoxMinimiseTest, WindowManagerDoesNotMinimiseTheBox) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "no window manager";
  struct {
    bool mapped = false, answered = false, stillShown = false, away = false;
    QString boxState, mainState;
    QStringList boxNetState;
  } seen;
  WithBox(Row(GetParam()), [&](QWidget* box) {
    seen.mapped = WaitUntilMapped(box->winId());
    AwayWatch watch(box);
    Xdotool({QStringLiteral("windowminimize"), Id(box->winId())});
    seen.answered = RoundTrip(box->winId());
    QTest::qWait(50);
    seen.away = watch.seen;
    seen.boxState = WmState(box->winId());
    seen.boxNetState = NetState(box->winId());
    seen.mainState = WmState(Form1->winId());
    seen.stillShown = box->isVisible() && box->windowHandle()->isExposed();
  });
  EXPECT_TRUE(seen.mapped);
  EXPECT_TRUE(seen.answered);
  EXPECT_FALSE(seen.away);
  EXPECT_EQ(seen.boxState, QStringLiteral("Normal"));
  EXPECT_EQ(seen.mainState, QStringLiteral("Normal"));
  EXPECT_FALSE(seen.boxNetState.contains(QStringLiteral("HIDDEN")));
  EXPECT_TRUE(seen.stillShown);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ModalBoxMinimiseTest,
                         ::testing::Values("AboutBox", "FrequencyWarning", "DurationWarning", "RangeBox"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
