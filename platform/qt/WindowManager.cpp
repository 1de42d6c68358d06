#include "WindowManager.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace {

// The xcb platform reads this dynamic property of a window (a mask of its
// window types) whenever the window's flags are set.
constexpr char kWindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int kToolbarType = 0x000008;

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// The value of a property, or nothing when the window lacks it.
QByteArray Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
  QByteArray value;
  if (reply && reply->type == type)
    value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  std::free(reply);
  return value;
}

}  // namespace

QString WindowManagerName() {
  xcb_connection_t* c = Connection();
  if (!c) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return {};
  // A window manager names itself on a window of its own that the root points to.
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const QByteArray id = Property(c, screen->root, check, XCB_ATOM_WINDOW);
  if (id.size() < int(sizeof(xcb_window_t))) return {};
  xcb_window_t wm = 0;
  std::memcpy(&wm, id.constData(), sizeof wm);
  return QString::fromUtf8(Property(c, wm, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING")));
}

void KeepFromMinimising(QWidget* Window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (WindowManagerName() != QLatin1String("Openbox")) return;
  Window->winId();
  QWindow* handle = Window->windowHandle();
  if (!handle) return;
  handle->setProperty(kWindowTypeProperty, kToolbarType);
  // Setting the same flags again is no change to Qt; a passing change of a
  // hint that X11 ignores makes the platform write the window type.
  const Qt::WindowFlags flags = handle->flags();
  handle->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
  handle->setFlags(flags);
}
