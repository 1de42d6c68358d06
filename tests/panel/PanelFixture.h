// A main window and an about box as start-up leaves them, with the sound and
// message-box doubles installed.
#pragma once
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "RecordingMessageBoxes.h"
#include "RecordingSound.h"
#include "Unit1.h"
#include "Unit2.h"

// Readable failures.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name().toStdString(); }

// Mouse input through the windowing system's path, as a user gives it: the
// pressed widget keeps the pointer until the release, and a window blocked
// by a modal one gets nothing. Points are in the widget's coordinates.
inline QPoint InWindow(QWidget* w, QPoint at) { return w->mapTo(w->window(), at); }
inline void Press(QWidget* w, Qt::MouseButton b, QPoint at) {
  QTest::mousePress(w->window()->windowHandle(), b, Qt::NoModifier, InWindow(w, at));
}
inline void Release(QWidget* w, Qt::MouseButton b, QPoint at) {
  QTest::mouseRelease(w->window()->windowHandle(), b, Qt::NoModifier, InWindow(w, at));
}
inline void Move(QWidget* w, QPoint at) { QTest::mouseMove(w->window()->windowHandle(), InWindow(w, at)); }
inline void Click(QWidget* w, QPoint at) {
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(w, at));
}
inline void Click(QWidget* w) { Click(w, w->rect().center()); }

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Form1 = new TForm1();
    Form2 = new TForm2();
  }
  void TearDown() override {
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
  }
  // Shows the main window where the platform can deliver input to it.
  void ShowMainWindow() {
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  }
  template <class T>
  T* Find(const char* name) const {
    T* found = Form1->findChild<T*>(QString::fromLatin1(name));
    if (!found && Form2) found = Form2->findChild<T*>(QString::fromLatin1(name));
    return found;
  }

  platform::testing::ScopedRecordingSound sound;
  platform::testing::ScopedRecordingMessageBoxes boxes;
};
