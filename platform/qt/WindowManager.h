// What the X11 window manager makes of a window's frame.
#pragma once
#include <QString>

class QWidget;

// The name the running window manager gives itself ("Openbox"); empty off
// X11 or where no window manager runs.
QString WindowManagerName();

// For a framed top-level window whose caption bar has no minimise box:
// makes the window manager offer no minimise either. Qt already asks for
// that in the window's Motif hints, which most window managers follow;
// openbox ignores their minimise and maximise functions and takes both from
// the window type alone, so there the window is typed a toolbar first (then
// the dialog Qt names it): a titled frame with the system menu and the close
// box only. Creates the native window if it does not exist yet.
void KeepFromMinimising(QWidget* Window);
