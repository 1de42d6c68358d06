// What the widget tests share: a shown, active window to put a control in,
// and a parent that records the mouse presses reaching it.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace widget_tests {

class PressRecorder : public QWidget {
 public:
  int Presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++Presses;
    event->accept();
  }
};

// A top-level window, shown and active, so that focus and keys behave as for
// the user.
class ShownWindow {
 public:
  ShownWindow() : Window(std::make_unique<PressRecorder>()) { Window->resize(400, 300); }
  void Show() {
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  PressRecorder* operator->() const { return Window.get(); }
  PressRecorder* get() const { return Window.get(); }

  std::unique_ptr<PressRecorder> Window;
};

inline QImage Render(QWidget& Widget) { return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Antialiased edges blend a colour into its neighbours a little.
inline bool Near(const QColor& A, const QColor& B, int Tolerance = 24) {
  return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance &&
         std::abs(A.blue() - B.blue()) <= Tolerance;
}

inline int CountNear(const QImage& Image, const QColor& Color, int Tolerance = 24) {
  int count = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) count += Near(QColor(Image.pixel(x, y)), Color, Tolerance);
  return count;
}

inline int CountPixels(const QImage& Image, const QColor& Color) {
  int count = 0;
  const QRgb wanted = Color.rgb();
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) count += Image.pixel(x, y) == wanted;
  return count;
}

}  // namespace widget_tests
