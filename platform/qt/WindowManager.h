// What the X11 window manager makes of a window's frame, and of a modal box.
#pragma once
#include <QString>

class QWidget;

// The name the running window manager gives itself ("Openbox"); empty off
// X11 or where no window manager runs.
QString WindowManagerName();

// For a top-level window whose size only the program sets (minimum and
// maximum the same), just before it is shown: asks the window manager to
// offer no resize, maximise or full screen, and no minimise where the window
// has a frame without a minimise box (a frameless window keeps minimise: the
// program minimises it). Qt's Motif hints allow resizing every framed
// window, and say nothing for a frameless one; here they allow moving and
// closing, and minimising where it belongs, only, which icewm and most
// window managers follow. Openbox takes minimise and full screen from the
// window type alone: there a window without minimise is typed a toolbar
// first, one with minimise a utility window (then the type Qt names it).
// Where a window manager sizes the window all the same, the window takes its
// own size back. Creates the native window if it does not exist yet. X11
// only.
void KeepFixedFrame(QWidget* Window);

// Where a window manager minimises or hides a modal box all the same (icewm
// from its task bar, fluxbox with its owner), a press on a window the box
// blocks, that window's activation, or a request to close it brings the box
// back: shown normal, raised and active, as the system treats the owner of a
// modal box. Installs itself once for the application; X11 only.
void KeepModalBoxesInReach();
