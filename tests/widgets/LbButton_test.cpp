// TLbButton: focus on the left press before the click on release, Enter and
// Space, a disabled button, and the face colours.
#include <QEnterEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include "LbButton.h"
#include "WidgetTestSupport.h"

namespace {

using widget_tests::Near;
using widget_tests::Render;

// An edit box whose exit check writes into the shared log.
class CheckedEdit : public QLineEdit {
 public:
  // The list is taken by reference, so entries written here and the clicks recorded by the fixture
  // land in one sequence, and a test can check their order with a single comparison.
  CheckedEdit(QWidget* Parent, QStringList& Log) : QLineEdit(Parent), FLog(Log) {}
  // While false, losing the focus only writes the log. When true, an event loop also runs inside
  // the focus change, and so inside the press that caused it.
  bool RunLoopOnExit = false;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    // Logged before the nested loop starts, so the entry is there even if the loop delivers
    // further events.
    FLog << "exit";
    if (RunLoopOnExit) {
      // As a modal warning does: the events of the press are over when it returns.
      QEventLoop loop;
      // The timer has to be armed before exec(), which blocks. With a delay of 0 it fires once the
      // loop is running, whereas a direct quit() before exec() would have no effect.
      QTimer::singleShot(0, &loop, &QEventLoop::quit);
      loop.exec();
    }
    QLineEdit::focusOutEvent(event);
  }

 private:
  QStringList& FLog;
};

class LbButtonTest : public ::testing::Test {
 protected:
  // The edit box must hold the focus when a test starts, because "exit" is logged only when it
  // loses it. The window is therefore shown before setFocus(), and the assertion stops a test
  // whose starting state was not reached. The window owns both children, so the fixture never
  // deletes them.
  void SetUp() override {
    Edit = new CheckedEdit(Window.get(), Log);
    Edit->setGeometry(10, 10, 120, 28);
    Button = new TLbButton(Window.get());
    Button->setGeometry(10, 60, 188, 38);
    Button->SetCaption("Включить сигнал ");
    QObject::connect(Button, &TLbButton::clicked, [this] { Log << "click"; });
    Window.Show();
    Edit->setFocus();
    ASSERT_TRUE(Edit->hasFocus());
  }
  // In the button's own coordinates, as the QTest mouse calls take them: for 188 by 38 this is
  // (93, 18).
  QPoint Inside() const { return Button->rect().center(); }

  QStringList Log;  // outlives the window, whose closing still moves the focus
  widget_tests::ShownWindow Window;
  CheckedEdit* Edit = nullptr;
  TLbButton* Button = nullptr;
};

TEST_F(LbButtonTest, LeftPressTakesTheFocusAndReleaseClicks) {
  QTest::mousePress(Button, Qt::LeftButton, {}, Inside());
  EXPECT_TRUE(Button->hasFocus());
  EXPECT_TRUE(Button->isDown());
  // Only "exit" may be present here: the press has already moved the focus, while the click still
  // waits for the release.
  EXPECT_EQ(Log, QStringList{"exit"}) << "the edit box's exit check runs at the press, before any click";
  QTest::mouseRelease(Button, Qt::LeftButton, {}, Inside());
  EXPECT_EQ(Log, (QStringList{"exit", "click"}));
  EXPECT_EQ(Window->Presses, 0);
}

// A press followed by a release at (-20, -20) is a cancelled click. The focus had already moved at
// the press and is not handed back, so the log keeps its "exit" without a "click".
TEST_F(LbButtonTest, ReleaseOutsideDoesNotClick) {
  QTest::mousePress(Button, Qt::LeftButton, {}, Inside());
  QTest::mouseMove(Button, QPoint(-20, -20));
  QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_EQ(Log, QStringList{"exit"});
  EXPECT_TRUE(Button->hasFocus());
}

TEST_F(LbButtonTest, RightAndMiddleButtonsNeitherFocusNorClick) {
  // The log and the window's press count run on across both buttons, so the checks after the loop
  // cover the two clicks together.
  for (Qt::MouseButton which : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseClick(Button, which, {}, Inside());
    EXPECT_TRUE(Edit->hasFocus()) << which;
  }
  EXPECT_TRUE(Log.isEmpty());
  EXPECT_EQ(Window->Presses, 0) << "a press on the button reached the window under it";
}

TEST_F(LbButtonTest, PressWhoseFocusChangeRanAnEventLoopIsOver) {
  // The exit check showed a modal box: the mouse button came up meanwhile.
  Edit->RunLoopOnExit = true;
  // The focus change, with its nested loop, finishes before mousePress() returns. By then the
  // button must have dropped its down state, or the late release below would count as a click.
  QTest::mousePress(Button, Qt::LeftButton, {}, Inside());
  EXPECT_FALSE(Button->isDown());
  QTest::mouseRelease(Button, Qt::LeftButton, {}, Inside());
  EXPECT_EQ(Log, QStringList{"exit"});
  // The next press is an ordinary one.
  QTest::mouseClick(Button, Qt::LeftButton, {}, Inside());
  // RunLoopOnExit is still set, but the button kept the focus from the first press. The edit box
  // has nothing more to lose, so no second "exit" appears and this press runs without a nested
  // loop.
  EXPECT_EQ(Log, (QStringList{"exit", "click"}));
}

TEST_F(LbButtonTest, KeysOnTheFocusedButton) {
  const struct {
    Qt::Key Key;
    int Clicks;
  } rows[] = {{Qt::Key_Return, 1}, {Qt::Key_Enter, 1}, {Qt::Key_Space, 1}, {Qt::Key_A, 0}, {Qt::Key_Escape, 0}};
  Button->setFocus();
  for (const auto& row : rows) {
    // A new spy for each row starts its count at 0, so Clicks is the number for that key alone.
    // keyClick() sends press and release, hence the check that the button does not stay down
    // afterwards.
    QSignalSpy spy(Button, &TLbButton::clicked);
    QTest::keyClick(Button, row.Key);
    EXPECT_EQ(spy.count(), row.Clicks) << row.Key;
    EXPECT_FALSE(Button->isDown()) << row.Key;
  }
}

// Splits the key click of the previous test into its halves: the press only puts the button down,
// and the release emits clicked.
TEST_F(LbButtonTest, EnterClicksWhenItComesUp) {
  Button->setFocus();
  QSignalSpy spy(Button, &TLbButton::clicked);
  QTest::keyPress(Button, Qt::Key_Return);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(Button->isDown());
  QTest::keyRelease(Button, Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(LbButtonTest, DisabledButtonIgnoresMouseAndKeys) {
  Button->setEnabled(false);
  QTest::mouseClick(Button, Qt::LeftButton, {}, Inside());
  EXPECT_TRUE(Edit->hasFocus());
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(Button, key);
  // An empty log shows both that nothing clicked and that the edit box never lost the focus.
  EXPECT_TRUE(Log.isEmpty());
  EXPECT_EQ(Window->Presses, 0) << "a press on a disabled button reached the window under it";
  // Enabling the same button and getting the usual sequence shows that the silence above came from
  // the disabled state and not from a click that missed.
  Button->setEnabled(true);
  QTest::mouseClick(Button, Qt::LeftButton, {}, Inside());
  EXPECT_EQ(Log, (QStringList{"exit", "click"}));
}

// Faces, checked on a button with no caption or glyph.
class LbButtonFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Button.resize(40, 38);
    Button.SetColor(QColor(0xDD, 0xFF, 0xDF));
    Button.SetColorWhenDown(QColor(0xFF, 0x9D, 0x8C));
    Button.SetHotTrackColor(QColor(0xEA, 0xCF, 0x80));
    Button.SetStyle(TLbButton::bsModern);
    Button.SetFlat(true);
  }
  // Renders afresh on each call, so it shows the state as it is now. The sample is a single pixel
  // near the left edge at half height, (6, 19) on this 40 by 38 button.
  QColor Face() { return QColor(Render(Button).pixel(6, Button.height() / 2)); }
  // The event is sent straight to the button, so the result does not depend on where the real
  // pointer is. sendEvent() returns after the handling, and HotLevel() can be read at once.
  void Enter() {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&Button, &event);
  }
  void Leave() {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&Button, &event);
  }
  TLbButton Button;
};

TEST_F(LbButtonFaceTest, ColourAtRestPressedAndHot) {
  EXPECT_TRUE(Near(Face(), QColor(0xDD, 0xFF, 0xDF), 4)) << Face().name().toStdString();
  Button.setDown(true);
  EXPECT_TRUE(Near(Face(), QColor(0xFF, 0x9D, 0x8C), 4)) << Face().name().toStdString();
  // Released before the pointer enters, so the hot colour is measured without the down state.
  Button.setDown(false);
  Enter();
  EXPECT_EQ(Button.HotLevel(), 1.0);
  EXPECT_TRUE(Near(Face(), QColor(0xEA, 0xCF, 0x80), 4)) << Face().name().toStdString();
  Leave();
  EXPECT_EQ(Button.HotLevel(), 0.0) << "without SlowDecease the highlight goes at once";
  // The panel writes Color while the button is disabled and shows it.
  Button.setEnabled(false);
  Button.SetColor(QColor(0x80, 0x80, 0x80));
  EXPECT_TRUE(Near(Face(), QColor(0x80, 0x80, 0x80), 4)) << Face().name().toStdString();
}

TEST_F(LbButtonFaceTest, SlowDeceaseFadesTheHighlightOut) {
  Button.SetSlowDecease(true);
  Enter();
  Leave();
  // Read right after the leave event, before any event loop has run, so the level must still be
  // near 1.0.
  EXPECT_GT(Button.HotLevel(), 0.5) << "the highlight starts to fade from full";
  // qWaitFor() keeps the event loop turning, which lets the fade go on, and returns as soon as the
  // level is exactly 0. Ten times DeceaseMs is only the upper limit before the test fails.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Button.HotLevel() == 0.0; }, TLbButton::DeceaseMs * 10));
  EXPECT_TRUE(Near(Face(), QColor(0xDD, 0xFF, 0xDF), 4));
  // Coming back while it fades lights it fully again.
  Enter();
  Leave();
  Enter();
  EXPECT_EQ(Button.HotLevel(), 1.0);
}

TEST_F(LbButtonFaceTest, DisabledButtonDoesNotHotTrack) {
  Button.setEnabled(false);
  Enter();
  EXPECT_EQ(Button.HotLevel(), 0.0);
}

// Where the glyph goes beside the caption, and the smaller hot-track font.
TEST(LbButtonContent, GlyphSideAndHotTrackFont) {
  TLbButton button;
  button.resize(188, 38);
  button.SetCaption("Включить сигнал ");
  QFont font = button.font();
  // The two sizes set the expected ratio of the caption widths: 11 / 15 is about 0.73, which
  // leaves room below the limit of 0.85 used at the end.
  font.setPixelSize(15);
  font.setBold(true);
  button.setFont(font);
  QFont hot = font;
  hot.setPixelSize(11);
  button.SetHotTrackFont(hot);
  QPixmap glyph(16, 16);
  glyph.fill(QColor(0, 0, 255));
  button.SetGlyph(glyph);

  struct Extent {
    // The bounds start inverted, so the first matching pixel replaces both of them whatever its
    // column.
    int GlyphLeft = 1000, GlyphRight = -1, TextLeft = 1000, TextRight = -1;
  };
  auto measure = [&] {
    const QImage image = Render(button);
    Extent e;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c(image.pixel(x, y));
        // The glyph is filled with pure blue so that an exact colour match finds it, even where it
        // lies close to the caption.
        if (c == QColor(0, 0, 255)) e.GlyphLeft = std::min(e.GlyphLeft, x), e.GlyphRight = std::max(e.GlyphRight, x);
        // Caption pixels are recognised by being dark in all three channels, which blue 255 is
        // not. The four outermost columns on either side are left out, so a dark edge line cannot
        // count as text; at a width of 188 that leaves columns 4 to 183.
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60 && x > 3 && x < image.width() - 4)
          e.TextLeft = std::min(e.TextLeft, x), e.TextRight = std::max(e.TextRight, x);
      }
    return e;
  };
  button.SetLayout(TLbButton::blGlyphRight);
  const Extent right = measure();
  // Both bounds are inclusive, so a 16 pixel glyph drawn whole and unscaled spans 15.
  EXPECT_EQ(right.GlyphRight - right.GlyphLeft, 15);
  EXPECT_GT(right.GlyphLeft, right.TextRight);
  button.SetLayout(TLbButton::blGlyphLeft);
  const Extent left = measure();
  EXPECT_LT(left.GlyphRight, left.TextLeft);

  // Back to the layout of the first measurement, so that only the font differs between the two
  // caption widths.
  button.SetLayout(TLbButton::blGlyphRight);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  const Extent hotExtent = measure();
  EXPECT_LT(hotExtent.TextRight - hotExtent.TextLeft, (right.TextRight - right.TextLeft) * 0.85);
}

}  // namespace
