// What the X server and the window manager say of a window, read with the
// tools a user would use (xprop, xwininfo), and requests made with wmctrl
// and xdotool, for window tests under tests/support/with-xvfb.sh. Every call
// runs a tool to its end; waits poll for at most 5 s.
#pragma once
#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace xwindows {

// The window manager that with-xvfb.sh started: "openbox", "icewm" or "none".
inline QString WindowManager() {
  const char* wm = std::getenv("XVFB_WM");
  return QString::fromLatin1(wm && *wm ? wm : "none");
}
inline bool UnderAWindowManager() { return WindowManager() != QLatin1String("none"); }

// A tool's standard output, trimmed; empty when it fails.
inline QString Tool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  tool.setProcessEnvironment(env);
  tool.start(program, arguments);
  if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit) return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}
inline QString Id(WId id) { return QString::number(id); }
inline void Xdotool(const QStringList& arguments) { Tool(QStringLiteral("xdotool"), arguments); }
// A request to the window manager about one window ("-b", "add,above").
inline void Wmctrl(WId id, const QStringList& request) {
  Tool(QStringLiteral("wmctrl"), QStringList{QStringLiteral("-i"), QStringLiteral("-r"), Id(id)} + request);
}

// One property as xprop prints it after "NAME = " (or after "NAME:" for
// windows and the block-shaped ones), empty when it is not set.
inline QString PropertyOf(const QStringList& where, const char* name) {
  const QString out = Tool(QStringLiteral("xprop"), where + QStringList{QStringLiteral("-notype"), QString::fromLatin1(name)});
  const QString key = QString::fromLatin1(name);
  if (out.startsWith(key + QStringLiteral(" = "))) return out.mid(key.size() + 3);
  if (out.startsWith(key + QLatin1Char(':'))) return out.mid(key.size() + 1).simplified();
  return {};
}
inline QString XProp(WId id, const char* name) { return PropertyOf({QStringLiteral("-id"), Id(id)}, name); }
inline QString RootProp(const char* name) { return PropertyOf({QStringLiteral("-root")}, name); }

// The atoms of a list property, short: "_NET_WM_ACTION_RESIZE" comes back
// as "RESIZE", "_NET_WM_STATE_HIDDEN" as "HIDDEN".
inline QStringList Atoms(WId id, const char* name, const char* prefix) {
  QStringList atoms;
  for (QString atom : XProp(id, name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    atom = atom.trimmed();
    if (atom.startsWith(QLatin1String(prefix))) atom = atom.mid(qsizetype(std::strlen(prefix)));
    atoms << atom;
  }
  return atoms;
}
inline QStringList AllowedActions(WId id) { return Atoms(id, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_"); }
inline QStringList NetState(WId id) { return Atoms(id, "_NET_WM_STATE", "_NET_WM_STATE_"); }
// "Normal", "Iconic", or empty for a window the window manager has not taken in.
inline QString WmState(WId id) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("window state: (\\w+)")).match(XProp(id, "WM_STATE"));
  return m.hasMatch() ? m.captured(1) : QString();
}

// The size hints' minimum and maximum (null when not given).
struct SizeHints {
  QSize min, max;
};
inline SizeHints NormalHints(WId id) {
  const QString hints = XProp(id, "WM_NORMAL_HINTS");
  auto size = [&](const char* which) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(QLatin1String(which)))
            .match(hints);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
  };
  return {size("minimum"), size("maximum")};
}

// The window's place and size as the X server has them, and whether it is
// on screen.
struct Seen {
  QRect geometry;
  bool viewable = false;
};
inline Seen Info(WId id) {
  const QString out = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Id(id)});
  auto value = [&](const char* key) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QRegularExpression::escape(QLatin1String(key)))).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  return {QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")),
          out.contains(QStringLiteral("IsViewable"))};
}

inline bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// On screen and, under a window manager, taken in by it (it then lists the
// window's allowed actions).
inline bool WaitUntilMapped(WId id) {
  return WaitFor([id] { return Info(id).viewable && (!UnderAWindowManager() || !AllowedActions(id).isEmpty()); });
}

// The window manager deals with its requests in order: once it has put a
// window above the others and back, whatever was asked of it before has
// been dealt with. Without a window manager, a short wait for the server.
inline bool RoundTrip(WId id) {
  if (!UnderAWindowManager()) {
    QTest::qWait(100);
    return true;
  }
  Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("add,above")});
  const bool above = WaitFor([id] { return NetState(id).contains(QStringLiteral("ABOVE")); });
  Wmctrl(id, {QStringLiteral("-b"), QStringLiteral("remove,above")});
  return above && WaitFor([id] { return !NetState(id).contains(QStringLiteral("ABOVE")); });
}

// The window the window manager made active.
inline WId ActiveWindow() {
  return WId(RootProp("_NET_ACTIVE_WINDOW").section(QLatin1Char(' '), -1).toULongLong(nullptr, 16));
}

// The top-level windows from the top of the screen down, as the server
// stacks them (a managed window lies in its window manager's frame).
inline QList<WId> TopDown() {
  QList<WId> ids;
  const QString children = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
  QRegularExpressionMatchIterator it =
      QRegularExpression(QStringLiteral("^\\s+(0x[0-9a-f]+)"), QRegularExpression::MultilineOption).globalMatch(children);
  while (it.hasNext()) ids << WId(it.next().captured(1).toULongLong(nullptr, 16));
  return ids;
}
inline WId TopLevelOf(WId id) {
  for (int depth = 0; depth < 8; ++depth) {
    const QString tree = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Id(id), QStringLiteral("-tree")});
    const auto hex = [&](const char* key) {
      const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("%1: (0x[0-9a-f]+)").arg(QLatin1String(key))).match(tree);
      return m.hasMatch() ? WId(m.captured(1).toULongLong(nullptr, 16)) : WId(0);
    };
    const WId parent = hex("Parent window id");
    if (!parent || parent == hex("Root window id")) return id;
    id = parent;
  }
  return id;
}
// Whether Upper lies above Lower on the screen.
inline bool StackedAbove(WId upper, WId lower) {
  const QList<WId> order = TopDown();
  const qsizetype u = order.indexOf(TopLevelOf(upper)), l = order.indexOf(TopLevelOf(lower));
  return u >= 0 && l >= 0 && u < l;
}

// The pointer, as the user moves it and presses its left button.
inline void MoveTo(QPoint global) {
  Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}
inline void ClickAt(QPoint global) {
  MoveTo(global);
  Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// icewm's task bar: its buttons, in the order it lays them out (the order in
// which the windows came), on the screen.
inline QList<QRect> TaskButtons() {
  const QString tree = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  const QRegularExpressionMatch pane = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"TaskPane\"")).match(tree);
  if (!pane.hasMatch()) return {};
  const QString children = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), pane.captured(1), QStringLiteral("-children")});
  QList<QRect> buttons;
  QRegularExpressionMatchIterator it =
      QRegularExpression(QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")).globalMatch(children);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    buttons << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  }
  std::sort(buttons.begin(), buttons.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
  return buttons;
}

// Watches a window for being taken off the screen: minimised, or unmapped.
class AwayWatch : public QObject {
 public:
  explicit AwayWatch(QWidget* box) : box_(box) {
    box->installEventFilter(this);
    box->windowHandle()->installEventFilter(this);
  }
  ~AwayWatch() override {
    if (box_) box_->removeEventFilter(this);
    if (box_ && box_->windowHandle()) box_->windowHandle()->removeEventFilter(this);
  }
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && box_->isMinimized()) seen = true;
    if (event->type() == QEvent::Expose && !box_->windowHandle()->isExposed()) seen = true;
    return false;
  }

 private:
  QPointer<QWidget> box_;
};

// A window that keeps the size its program gives it: the window manager
// offers to move and close it, and to minimise it only where Minimise says,
// never to resize or maximise it. icewm offers full screen to every window
// whatever it is told; the window's program answers it by leaving it.
inline void ExpectFixedFrame(const QStringList& actions, bool minimise) {
  if (!UnderAWindowManager()) return;
  const std::string all = actions.join(QStringLiteral(", ")).toStdString();
  EXPECT_TRUE(actions.contains(QStringLiteral("MOVE"))) << all;
  EXPECT_TRUE(actions.contains(QStringLiteral("CLOSE"))) << all;
  EXPECT_EQ(actions.contains(QStringLiteral("MINIMIZE")), minimise) << all;
  for (const char* action : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
    EXPECT_FALSE(actions.contains(QLatin1String(action))) << action << " in " << all;
  if (WindowManager() != QLatin1String("icewm")) EXPECT_FALSE(actions.contains(QStringLiteral("FULLSCREEN"))) << all;
}

}  // namespace xwindows
