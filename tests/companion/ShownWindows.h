// Counts the windows shown while it lives, with their titles.
#pragma once
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace tirvel::testing {

class ShownWindows : public QObject {
 public:
  // A QApplication must exist by now, since the filter is installed on it.
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  std::vector<std::string> titles;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The application-wide filter also sees child widgets being shown; isWindow() leaves them out.
    if (event->type() == QEvent::Show)
      if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
        titles.push_back(widget->windowTitle().toStdString());
    // False lets the event go on to its receiver.
    return false;
  }
};

}  // namespace tirvel::testing
