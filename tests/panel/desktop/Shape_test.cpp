// The main window keeps the size the program gives it in each of its states
// (narrow 275 x 650, widened 580 x 650, with the running strip 700 high):
// the window manager is told so in the size hints and offers no resize,
// maximise or full screen; a maximise, full screen or resize request made by
// another client leaves the size as it was (and a maximise or full screen
// the place too), and a drag to
// the top edge of the screen maximises nothing. The sizes are read back from the X server
// (xwininfo) and from Qt once the window manager has answered.
#include <QWindow>
#include <functional>
#include <tuple>

#include "ControllerFixture.h"
#include "XWindows.h"

namespace {

using namespace xwindows;

struct StateRow {
  const char* name;
  std::function<void()> enter;
  QSize size;
};
void PrintTo(const StateRow& r, std::ostream* os) { *os << r.name; }

// An endless start (the default choice) shows the running strip.
void Start() { Click(Form1->LbButton1); }
void Widen() { Click(Form1->SpeedButton5); }

const StateRow kStates[] = {
    {"Narrow", [] {}, QSize(275, 650)},
    {"Widened", Widen, QSize(580, 650)},
    {"Running", Start, QSize(275, 700)},
    {"WidenedRunning", [] { Widen(); Start(); }, QSize(580, 700)},
};

struct RequestRow {
  const char* name;
  bool needsWindowManager;  // a request to the window manager, not to the server
  std::function<void(WId)> request;
  std::function<void(WId)> undo;
  bool keepsPlace;  // the window is where it was, too
};
void PrintTo(const RequestRow& r, std::ostream* os) { *os << r.name; }

const RequestRow kRequests[] = {
    {"Maximise", true,
     [](WId id) { Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}); },
     [](WId id) { Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")}); }, true},
    {"FullScreen", true,
     [](WId id) { Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("add,fullscreen")}); },
     [](WId id) { Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("remove,fullscreen")}); }, true},
    // A configure request of another client, as the window's own, and one
    // through the window manager. Window managers may move a window so that
    // the size asked for would fit on the screen (icewm for the first,
    // openbox for the second): only the size is the program's.
    {"Resize", false, [](WId id) { Xdotool({QStringLiteral("windowsize"), Id(id), QStringLiteral("900"), QStringLiteral("900")}); },
     [](WId) {}, false},
    {"MoveResize", true, [](WId id) { Wmctrl(id, {QStringLiteral("-e"), QStringLiteral("0,-1,-1,800,800")}); },
     [](WId) {}, false},
};

bool Sized(const QStringList& state) {
  return state.contains(QStringLiteral("MAXIMIZED_VERT")) || state.contains(QStringLiteral("MAXIMIZED_HORZ")) ||
         state.contains(QStringLiteral("FULLSCREEN"));
}

// The window as the program sized it: on the server, in Qt, and in the
// hints the window manager reads.
void ExpectSize(WId id, QSize size) {
  EXPECT_EQ(Info(id).geometry.size(), size);
  EXPECT_EQ(Form1->size(), size);
  EXPECT_FALSE(Form1->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  const SizeHints hints = NormalHints(id);
  EXPECT_EQ(hints.min, size);
  EXPECT_EQ(hints.max, size);
  const QStringList state = NetState(id);
  EXPECT_FALSE(Sized(state)) << state.join(QLatin1Char(' ')).toStdString();
}

class ShapeTest : public ControllerFixture,
                  public ::testing::WithParamInterface<std::tuple<StateRow, RequestRow>> {};

TEST_P(ShapeTest, RequestLeavesTheSizeOfTheState) {
  const auto& [state, request] = GetParam();
  if (request.needsWindowManager && !UnderAWindowManager()) GTEST_SKIP() << "no window manager to ask";
  state.enter();
  const WId id = Form1->winId();
  ASSERT_TRUE(WaitUntilMapped(id));
  ASSERT_TRUE(WaitFor([&] { return Info(id).geometry.size() == state.size; })) << "the program's own size";
  ExpectFixedFrame(AllowedActions(id), true);
  const QPoint place = Info(id).geometry.topLeft();
  request.request(id);
  EXPECT_TRUE(RoundTrip(id));
  // Where the window manager gave another size, the program asks its own back.
  const bool settled = WaitFor([&] {
    return Form1->size() == state.size && Info(id).geometry.size() == state.size && !Sized(NetState(id));
  });
  EXPECT_TRUE(RoundTrip(id));
  EXPECT_TRUE(settled);
  ExpectSize(id, state.size);
  if (request.keepsPlace) EXPECT_EQ(Info(id).geometry.topLeft(), place);
  // The program's states are as they were.
  EXPECT_EQ(Form1->iLedBar3->width() >= 495, state.size.width() == 580) << "the running bar lost its width";
  EXPECT_EQ(Form1->Timer1->Enabled(), state.size.height() == 700);
  request.undo(id);
}

INSTANTIATE_TEST_SUITE_P(States, ShapeTest, ::testing::Combine(::testing::ValuesIn(kStates), ::testing::ValuesIn(kRequests)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Each size change the program makes itself reaches the screen and the
// hints, and the window keeps its left edge and its top.
TEST_F(ControllerFixture, EachOwnSizeChangeIsTheNewFixedSize) {
  const struct {
    const char* step;
    std::function<void()> act;
    QSize size;
  } steps[] = {
      {"endless start", Start, QSize(275, 700)},
      {"widen", Widen, QSize(580, 700)},
      {"stop", [] { Click(Form1->LbButton2); }, QSize(580, 650)},
      {"narrow from the extra panel", [] { Click(Form1->SpeedButton8); }, QSize(275, 650)},
      {"widen", Widen, QSize(580, 650)},
      {"narrow from the top bar", Widen, QSize(275, 650)},
  };
  const WId id = Form1->winId();
  ASSERT_TRUE(WaitUntilMapped(id));
  const QPoint place = Info(id).geometry.topLeft();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_TRUE(WaitFor([&] { return Info(id).geometry.size() == s.size; }));
    EXPECT_TRUE(RoundTrip(id));
    ExpectSize(id, s.size);
    EXPECT_EQ(Info(id).geometry.topLeft(), place);
  }
}

// The panel dragged by its surface to the top edge of the screen and past
// it, by the program's own moves or by the window manager's.
class DragTest : public ControllerFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DragTest, DragToTheTopEdgeMaximisesNothing) {
  const bool systemMove = GetParam();
  if (systemMove && !UnderAWindowManager()) GTEST_SKIP() << "no window manager to move the window";
  const WId id = Form1->winId();
  ASSERT_TRUE(WaitUntilMapped(id));
  const QRect before = Info(id).geometry;
  const QPoint grip = Form1->Panel1->mapToGlobal(QPoint(5, 300));
  MoveTo(grip);
  Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
  QTest::qWait(50);
  if (systemMove) EXPECT_TRUE(Form1->windowHandle()->startSystemMove());
  for (const int y : {200, 0, 0})
    MoveTo(QPoint(grip.x() + 10, y)), QTest::qWait(50);
  Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  EXPECT_TRUE(RoundTrip(id));
  QTest::qWait(100);
  EXPECT_LT(Info(id).geometry.top(), before.top()) << "the window did not move";
  ExpectSize(id, QSize(275, 650));
}

INSTANTIATE_TEST_SUITE_P(Ways, DragTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "SystemMove" : "ProgramDrag"); });

}  // namespace
