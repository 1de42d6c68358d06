// The standard controls' events as the handlers of the layouts rely on them.
#include <QSignalSpy>
#include <QVBoxLayout>

#include "ExtCtrls.h"
#include "Forms.h"
#include "PanelFixture.h"
#include "StdCtrls.h"

namespace {

// A window with two edit boxes, a combo box, two radio buttons, a check box
// and a panel with a child, shown so that focus and input work.
class ControlsFixture : public ::testing::Test {
 protected:
  // Runs before each test on a newly built fixture, so no selection or focus carries over. The
  // controls have window or panel as their Qt parent, which deletes them, so the raw pointers need
  // no cleanup.
  void SetUp() override {
    window.resize(300, 300);
    first = new TEdit(&window);
    first->setGeometry(10, 10, 100, 24);
    second = new TEdit(&window);
    second->setGeometry(10, 40, 100, 24);
    combo = new TComboBox(&window);
    combo->setGeometry(10, 70, 120, 24);
    combo->addItems({"a", "b", "c"});
    combo->SetStyle(Controls::csDropDownList);
    // Filling an empty combo box selects its first item, so the choice is cleared here to start
    // every test with none.
    combo->setCurrentIndex(-1);
    radio1 = new TRadioButton(&window);
    radio1->setGeometry(10, 100, 100, 20);
    radio1->setChecked(true);
    radio2 = new TRadioButton(&window);
    radio2->setGeometry(10, 125, 100, 20);
    check = new TCheckBox(&window);
    check->setGeometry(10, 150, 100, 20);
    panel = new TPanel(&window);
    panel->setGeometry(150, 10, 140, 140);
    child = new TLabel(panel);
    child->setGeometry(20, 20, 40, 20);
    window.show();
    // A fatal failure in SetUp skips the test body, so no test sends input to a window that never
    // appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
  }

  TForm window;
  TEdit* first;
  TEdit* second;
  TComboBox* combo;
  TRadioButton* radio1;
  TRadioButton* radio2;
  TCheckBox* check;
  TPanel* panel;
  TLabel* child;
};

TEST_F(ControlsFixture, KeyPressCanKeepACharacterOutOfTheBox) {
  // The handler gets the key by reference, and setting it to QChar(0) drops the character. Of
  // "1a2-3 " only 1, 2 and 3 get through. Backspace arrives as QChar(8) and is no digit, so
  // without its exemption the last step would leave "123".
  QObject::connect(first, &TEdit::KeyPress, [](QChar& key) {
    if (key != QChar(8) && !key.isDigit()) key = QChar(0);
  });
  first->setFocus();
  QTest::keyClicks(first, "1a2-3 ");
  EXPECT_EQ(first->text(), QStringLiteral("123"));
  QTest::keyClick(first, Qt::Key_Backspace);
  EXPECT_EQ(first->text(), QStringLiteral("12"));
}

TEST_F(ControlsFixture, ExitWhenTheFocusMovesToAnotherControl) {
  QSignalSpy exits(first, &TEdit::Exit);
  first->setFocus(Qt::MouseFocusReason);
  second->setFocus(Qt::TabFocusReason);
  // Gaining the focus adds nothing to the count; the one exit comes from the move to the second
  // box.
  EXPECT_EQ(exits.count(), 1);
  // Another window taking the focus is no exit.
  second->setFocus();
  QSignalSpy secondExits(second, &TEdit::Exit);
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // sendEvent delivers the event before it returns, so the count can be read at once without
  // running the event loop.
  QApplication::sendEvent(second, &away);
  EXPECT_EQ(secondExits.count(), 0);
}

TEST_F(ControlsFixture, ComboChangeOnlyForTheUsersChoice) {
  QSignalSpy changes(combo, &TComboBox::Change);
  combo->setCurrentIndex(1);
  EXPECT_EQ(changes.count(), 0);
  combo->setFocus();
  // Index 1 was set by code without a Change. Down goes from "b" to "c" and Up goes back, each
  // adding one.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->Text(), QStringLiteral("c"));
  EXPECT_EQ(changes.count(), 1);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_FALSE(combo->isEditable());
}

TEST_F(ControlsFixture, RadioClickWhenSelectedAndMoveOverIt) {
  QSignalSpy clicks1(radio1, &TRadioButton::Click);
  QSignalSpy clicks2(radio2, &TRadioButton::Click);
  QSignalSpy moves(radio2, &TRadioButton::MouseMove);
  Click(radio2, QPoint(5, 10));
  EXPECT_TRUE(radio2->isChecked());
  EXPECT_FALSE(radio1->isChecked());
  EXPECT_EQ(clicks2.count(), 1);
  // Losing the selection to radio2 is no Click for radio1.
  EXPECT_EQ(clicks1.count(), 0);
  Move(radio2, QPoint(30, 8));
  ASSERT_GE(moves.count(), 1);
  EXPECT_EQ(moves.last().at(1).toInt(), 30);
  EXPECT_EQ(moves.last().at(2).toInt(), 8);
  // Selecting by code does count as a Click, unlike the combo box's Change.
  radio1->setChecked(true);
  EXPECT_EQ(clicks1.count(), 1);
}

TEST_F(ControlsFixture, CheckBoxClickOnEveryChange) {
  QSignalSpy clicks(check, &TCheckBox::Click);
  Click(check, QPoint(5, 10));
  check->setChecked(false);
  // One Click is from the user checking the box, the other from code unchecking it, so clearing
  // counts too.
  EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ControlsFixture, PanelSurfaceButNotItsChild) {
  QSignalSpy downs(panel, &TPanel::MouseDown);
  QSignalSpy moves(panel, &TPanel::MouseMove);
  QSignalSpy ups(panel, &TPanel::MouseUp);
  // On the child: the child keeps it.
  Press(child, Qt::LeftButton, QPoint(5, 5));
  Move(panel, QPoint(100, 100));
  Release(panel, Qt::LeftButton, QPoint(100, 100));
  EXPECT_EQ(downs.count(), 0);
  EXPECT_EQ(ups.count(), 0);
  // On the surface: the moves and the release come even from beyond it.
  moves.clear();
  Press(panel, Qt::LeftButton, QPoint(100, 100));
  // The panel is 140 by 140, so this point lies left of it and below it.
  Move(panel, QPoint(-60, 200));
  Release(panel, Qt::LeftButton, QPoint(-60, 200));
  // Asserted, not just expected, because first() below needs a recorded signal.
  ASSERT_EQ(downs.count(), 1);
  EXPECT_EQ(downs.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);
  // Argument 0 is the button and argument 2 is x, relative to the panel.
  EXPECT_EQ(downs.first().at(2).toInt(), 100);
  ASSERT_GE(moves.count(), 1);
  EXPECT_EQ(moves.last().at(1).toInt(), -60);
  EXPECT_EQ(ups.count(), 1);
}

}  // namespace
