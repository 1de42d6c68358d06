// Whether a program of Qt Widgets has a graphical display to open its windows
// on. Without one, Qt's X11 and Wayland platforms abort with advice to
// reinstall the application; the programs say what is missing instead.
#pragma once

namespace platform {

// True when neither X11 nor Wayland has a display, or when the platforms
// asked for (the -platform argument, else QT_QPA_PLATFORM) are X11 or Wayland
// only and none of them has one. X11 needs DISPLAY (or a -display argument),
// Wayland needs WAYLAND_DISPLAY or its default socket in XDG_RUNTIME_DIR.
// Platforms that need no display (offscreen, minimal, vnc, ...) never count
// as missing one.
bool DisplayMissing(int argc, const char* const* argv);

// Checks the above before the application object exists. When the display
// is missing, prints one line saying so on standard error and returns false;
// the program then ends with 1.
bool RequireDisplay(int argc, const char* const* argv);

}  // namespace platform
