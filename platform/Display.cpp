#include "Display.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Log.h"

namespace platform {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool WaylandDisplay() {
  if (Set("WAYLAND_DISPLAY")) return true;
  // Wayland's client library falls back to this socket.
  if (!Set("XDG_RUNTIME_DIR")) return false;
  struct stat st {};
  const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/wayland-0";
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Qt takes its own options with one dash or two.
bool IsOption(const char* arg, const char* name) {
  if (arg[0] != '-') return false;
  if (arg[1] == '-') ++arg;
  return std::strcmp(arg + 1, name) == 0;
}

}  // namespace

bool DisplayMissing(int argc, const char* const* argv) {
  std::string platforms = Set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  bool x11 = Set("DISPLAY");
  for (int i = 1; i + 1 < argc; ++i) {
    if (IsOption(argv[i], "platform")) platforms = argv[++i];
    else if (IsOption(argv[i], "display")) x11 = true, ++i;
  }
  // Qt picks X11 or Wayland itself then.
  if (platforms.empty()) return !x11 && !WaylandDisplay();
  // A list such as "wayland;xcb" is tried in turn; options follow a colon.
  std::string_view rest = platforms;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    name = name.substr(0, name.find(':'));
    if (name.empty()) continue;
    if (name == "xcb") {
      if (x11) return false;
    } else if (name.substr(0, 7) == "wayland") {
      if (WaylandDisplay()) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool RequireDisplay(int argc, const char* const* argv) {
  if (!DisplayMissing(argc, argv)) return true;
  Log("needs a graphical display (X11 or Wayland) and found none; start it in a desktop session, or set DISPLAY or "
      "WAYLAND_DISPLAY");
  return false;
}

}  // namespace platform
