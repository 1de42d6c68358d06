// A press that a modal box takes from the panel: the control comes back in
// its normal look and nothing is clicked, turned or dragged, whether the box
// opens while the button is held or at the press itself (the exit check of
// the edit box that loses the focus). The boxes are the real ones; the user
// lets the button go while the box is up, where Qt hands the release to no
// one, then closes the box with Enter.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

#include "ControllerFixture.h"
#include "QtMessageBoxes.h"

namespace {

// What one control shows after the box: still pressed, and what its press
// or a click would have done.
struct Seen {
  bool held = false;     // drawn pressed, dragging, or arming a drag
  bool acted = false;    // clicked, turned, or moved the window
  bool boxShown = false;
};

struct TakenRow {
  const char* name;
  // The control pressed, in the main window.
  std::function<QWidget*()> control;
  QPoint at;  // a point of the control; the centre when null
  // How the control holds a press, and whether it acted.
  std::function<bool()> held;
  std::function<bool(QSignalSpy*)> acted;
  const char* signal;  // what acting emits, if anything
};
void PrintTo(const TakenRow& r, std::ostream* os) { *os << r.name; }

// The knob turns only by a drag; a drag ends at the release.
const TakenRow kKnob = {
    "iKnob1", [] { return static_cast<QWidget*>(Form1->iKnob1); }, QPoint(),
    [] { return Form1->iKnob1->Dragging() || Form1->iKnob1->Active() != Form1->iKnob1->hasFocus(); },
    [](QSignalSpy* spy) { return spy->count() > 0 || Form1->iKnob1->Position() != 0.0; },
    SIGNAL(PositionChangeUser())};
// A button is drawn pressed while it is down; acting is its click.
TakenRow Button(const char* name, QAbstractButton* (*button)()) {
  return {name, [button] { return static_cast<QWidget*>(button()); }, QPoint(), [button] { return button()->isDown(); },
          [](QSignalSpy* spy) { return spy->count() > 0; }, SIGNAL(clicked(bool))};
}
const TakenRow kStart = Button("LbButton1", []() -> QAbstractButton* { return Form1->LbButton1; });
const TakenRow kApply = Button("BitBtn2", []() -> QAbstractButton* { return Form1->BitBtn2; });
const TakenRow kAbout = Button("SpeedButton4", []() -> QAbstractButton* { return Form1->SpeedButton4; });
const TakenRow kWiden = Button("SpeedButton5", []() -> QAbstractButton* { return Form1->SpeedButton5; });
// The window's drag area: a later move over it must not drag the window.
const TakenRow kDragArea = {
    "Panel1", [] { return static_cast<QWidget*>(Form1->Panel1); }, QPoint(5, 300),
    [] { return Form1->FDragActive; }, nullptr, nullptr};

class MouseTakenTest : public ControllerFixture, public ::testing::WithParamInterface<TakenRow> {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    real = platform::InstallMessageBoxes(std::make_unique<platform::QtMessageBoxes>());
    Click(Form1->SpeedButton6);  // Edit1 and BitBtn2 shown
    Form1->iKnob1->SetPosition(0);
    sound->Clear();
  }
  void TearDown() override {
    platform::InstallMessageBoxes(std::move(real));
    ControllerFixture::TearDown();
  }
  QPoint At() const {
    const TakenRow& row = GetParam();
    return row.at.isNull() ? row.control()->rect().center() : row.at;
  }
  // Watches for the real box; once it is up, lets the button go over the
  // blocked main window, then presses Enter in the box.
  void CloseTheBoxWhenItIsUp(Seen& seen) {
    QObject::connect(&poll, &QTimer::timeout, [this, &seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || seen.boxShown) return;
      seen.boxShown = true;
      Release(GetParam().control(), Qt::LeftButton, At());
      QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    poll.start(20);
  }
  // After the box: the user moves the pointer over the control with no
  // button held.
  void Look(Seen& seen, QSignalSpy* spy, QPoint startPos) {
    poll.stop();
    Move(GetParam().control(), At() + QPoint(20, 15));
    seen.held = GetParam().held();
    seen.acted = (GetParam().acted && GetParam().acted(spy)) || Form1->pos() != startPos ||
                 Form1->width() != 275 || !Starts().empty();
  }

  std::unique_ptr<platform::MessageBoxService> real;
  QTimer poll;
};

TEST_P(MouseTakenTest, BoxOpenedWhileTheButtonIsHeldEndsThePress) {
  QWidget* control = GetParam().control();
  std::unique_ptr<QSignalSpy> spy;
  if (GetParam().signal) spy = std::make_unique<QSignalSpy>(control, GetParam().signal);
  const QPoint startPos = Form1->pos();
  Seen seen;
  Press(control, Qt::LeftButton, At());
  ASSERT_TRUE(GetParam().held()) << "the press did not take";
  CloseTheBoxWhenItIsUp(seen);
  MessageBoxA(static_cast<QWidget*>(Form1), "Проверка.", "Внимание!", MB_OK);
  Look(seen, spy.get(), startPos);
  EXPECT_TRUE(seen.boxShown);
  EXPECT_FALSE(seen.held);
  EXPECT_FALSE(seen.acted);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Held, MouseTakenTest, ::testing::Values(kKnob, kStart, kApply, kAbout, kWiden, kDragArea),
                         [](const auto& info) { return std::string(info.param.name); });

// The controls that take the focus at the press: leaving the emptied
// frequency box shows its warning before the control sees the press.
class WarningAtThePressTest : public MouseTakenTest {};

TEST_P(WarningAtThePressTest, PressThatRaisedTheWarningIsOver) {
  QWidget* control = GetParam().control();
  std::unique_ptr<QSignalSpy> spy;
  if (GetParam().signal) spy = std::make_unique<QSignalSpy>(control, GetParam().signal);
  const QPoint startPos = Form1->pos();
  Retype(Form1->Edit1, "");
  Seen seen;
  CloseTheBoxWhenItIsUp(seen);
  Press(control, Qt::LeftButton, At());
  Look(seen, spy.get(), startPos);
  EXPECT_TRUE(seen.boxShown);
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("0"));
  EXPECT_FALSE(seen.held);
  EXPECT_FALSE(seen.acted);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FocusTakers, WarningAtThePressTest, ::testing::Values(kKnob, kStart, kApply),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
