#include "WindowManager.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The xcb platform reads this dynamic property of a window (a mask of its
// window types) whenever the window's flags are set.
constexpr char kWindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int kUtilityType = 0x000020;
constexpr int kToolbarType = 0x000008;

// The Motif hints: flags, functions, decorations, input mode, status.
enum : uint32_t {
  kMotifFunctionsFlag = 1u << 0,
  kMotifFunctionMove = 1u << 2,
  kMotifFunctionMinimize = 1u << 3,
  kMotifFunctionClose = 1u << 5,
  kMotifDecorationResize = 1u << 2,
  kMotifDecorationMaximize = 1u << 6,
};

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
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

// Qt's hints with the functions narrowed: moving, closing where the window
// can be closed, minimising where it may be minimised; never resizing or
// maximising, nor their decorations.
void NarrowMotifFunctions(xcb_connection_t* c, xcb_window_t window, bool minimise, bool close) {
  const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
  std::array<uint32_t, 5> hints{};
  const QByteArray present = Property(c, window, motif, motif);
  std::memcpy(hints.data(), present.constData(), std::min<size_t>(size_t(present.size()), sizeof hints));
  hints[0] |= kMotifFunctionsFlag;
  hints[1] = kMotifFunctionMove | (minimise ? kMotifFunctionMinimize : 0) | (close ? kMotifFunctionClose : 0);
  hints[2] &= ~uint32_t(kMotifDecorationResize | kMotifDecorationMaximize);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, uint32_t(hints.size()), hints.data());
  xcb_flush(c);
}

// Openbox reads minimise and full screen from the window type: the type goes
// before the one Qt names. Setting the same flags again is no change to Qt;
// a passing change of a hint that X11 ignores makes the platform write it.
void TypeForOpenbox(QWindow* handle, int type) {
  handle->setProperty(kWindowTypeProperty, type);
  const Qt::WindowFlags flags = handle->flags();
  handle->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
  handle->setFlags(flags);
}

// Some window managers size a window against its size hints (icewm does for
// full screen and for another client's resize request): the window leaves
// the maximised or full-screen state, which gives it back its place and
// size, and otherwise asks for its own size back, once for each size it did
// not give, so that a window manager that insists is not answered for ever.
// Looked at once the window manager's answer is all in: its new size may
// come before its new state, and a size asked for while the window is still
// full screen would become the place the window returns to.
class SizeKeeper final : public QObject {
 public:
  explicit SizeKeeper(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QLatin1String(kName));
    window->installEventFilter(this);
  }
  static constexpr char kName[] = "SizeKeeper";

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange) &&
        !pending_) {
      pending_ = true;
      QTimer::singleShot(kAnswerMs, this, &SizeKeeper::Keep);
    }
    return false;
  }

 private:
  void Keep() {
    pending_ = false;
    if (!window_->isVisible() || window_->minimumSize() != window_->maximumSize()) return;
    constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (window_->windowState() & sized) {
      window_->setWindowState(window_->windowState() & ~sized);
      // The size the window manager gives back does not always reach a
      // dialog's widget: looked at again once it has answered.
      pending_ = true;
      QTimer::singleShot(kAnswerMs, this, &SizeKeeper::Keep);
    } else if (window_->size() == window_->minimumSize()) {
      refused_ = QSize();
    } else if (window_->size() != refused_) {
      refused_ = window_->size();
      window_->resize(window_->minimumSize());
    }
  }

  static constexpr int kAnswerMs = 50;
  QWidget* window_;
  QSize refused_;
  bool pending_ = false;
};

// Adds the modal state to a window's _NET_WM_STATE, read by the window
// manager when the window is mapped.
void MarkModal(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t modal = Atom(c, "_NET_WM_STATE_MODAL");
  const QByteArray present = Property(c, window, state, XCB_ATOM_ATOM);
  for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= present.size(); at += sizeof(xcb_atom_t)) {
    xcb_atom_t atom;
    std::memcpy(&atom, present.constData() + at, sizeof atom);
    if (atom == modal) return;
  }
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &modal);
}

// The window of this application that the X server knows by this id.
QWindow* WindowOf(xcb_window_t id) {
  for (QWindow* window : QGuiApplication::allWindows())
    if (window->handle() && window->winId() == id) return window;
  return nullptr;
}

class ModalBoxReach final : public QObject, public QAbstractNativeEventFilter {
 public:
  ModalBoxReach(xcb_connection_t* c, QObject* parent)
      : QObject(parent), protocols_(Atom(c, "WM_PROTOCOLS")), deleteWindow_(Atom(c, "WM_DELETE_WINDOW")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  // Looks only; Qt goes on to drop what a blocked window is sent.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_BUTTON_PRESS:
        Blocked(reinterpret_cast<const xcb_button_press_event_t*>(event)->event, true);
        break;
      case XCB_FOCUS_IN: {
        // Qt hands the focus of a blocked window on to the box, which is
        // lost on a box that is not on screen.
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->mode != XCB_NOTIFY_MODE_GRAB && focus->mode != XCB_NOTIFY_MODE_UNGRAB &&
            focus->detail != XCB_NOTIFY_DETAIL_POINTER)
          Blocked(focus->event, false);
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format == 32 && client->type == protocols_ && client->data.data32[0] == deleteWindow_)
          Blocked(client->window, true);
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  // A window that the top modal box blocks was pressed, activated or asked
  // to close: the box comes back once the event has been dealt with.
  void Blocked(xcb_window_t id, bool raiseAnyway) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return;
    QWindow* window = WindowOf(id);
    if (!window || window == modal || modal->isAncestorOf(window)) return;
    QMetaObject::invokeMethod(this, [this, raiseAnyway] { BringBack(raiseAnyway); }, Qt::QueuedConnection);
  }

  static void BringBack(bool raiseAnyway) {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->windowHandle()) return;
    const bool minimised = box->isMinimized();
    const bool away = minimised || !box->windowHandle()->isExposed();
    if (!away && !raiseAnyway) return;
    if (minimised) {
      box->showNormal();
    } else if (away) {
      // Taken off the screen without Qt's knowing (hidden, not minimised):
      // mapping it again is what a window manager restores it by. A window
      // manager drops the state of a window it withdraws; the box comes back
      // as the modal window it is.
      if (xcb_connection_t* c = Connection()) {
        const xcb_window_t id = xcb_window_t(box->winId());
        MarkModal(c, id);
        xcb_map_window(c, id);
        xcb_flush(c);
      }
    }
    box->raise();
    box->activateWindow();
  }

  xcb_atom_t protocols_;
  xcb_atom_t deleteWindow_;
};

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

void KeepFixedFrame(QWidget* Window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  Window->winId();
  QWindow* handle = Window->windowHandle();
  if (!handle) return;
  const Qt::WindowFlags flags = handle->flags();
  const bool frameless = flags & Qt::FramelessWindowHint;
  const bool minimise = frameless || (flags & Qt::WindowMinimizeButtonHint);
  if (WindowManagerName() == QLatin1String("Openbox")) TypeForOpenbox(handle, minimise ? kUtilityType : kToolbarType);
  // After the type: setting the flags writes Qt's own Motif hints.
  NarrowMotifFunctions(c, xcb_window_t(Window->winId()), minimise, frameless || (flags & Qt::WindowCloseButtonHint));
  if (!Window->findChild<SizeKeeper*>(QLatin1String(SizeKeeper::kName), Qt::FindDirectChildrenOnly))
    new SizeKeeper(Window);
}

void KeepModalBoxesInReach() {
  static QPointer<QObject> installed;
  xcb_connection_t* c = Connection();
  if (!c || installed) return;
  installed = new ModalBoxReach(c, qApp);
}
