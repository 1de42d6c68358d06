// Whether the programs find a display to open their windows on, from the
// environment and the arguments Qt reads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Display.h"

namespace {

namespace fs = std::filesystem;

// Checks what DisplayMissing answers for a table of environments and arguments, one test per row.
// SetUp saves and unsets the variables named here, the test body sets those its row gives, and
// TearDown puts the old values back, so a row sees neither the machine's settings nor an earlier
// row's. Saved values are matched to these names by index. A variable that a row or helper sets
// has to be in this list, or it would outlive the test.
const char* const kVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};

struct DisplayRow {
  const char* name;
  const char* display = nullptr;  // nullptr: unset
  const char* wayland = nullptr;
  const char* platform = nullptr;
  std::vector<const char*> args;  // after the program's name
  bool waylandSocket = false;     // XDG_RUNTIME_DIR holds a wayland-0 socket
  // A row that left this out would silently expect false, so each one states it.
  bool missing;
};
void PrintTo(const DisplayRow& r, std::ostream* os) { *os << r.name; }

// Designated initialisers have to follow the order of the fields above. In ListFallsBackToX11
// nothing is set up for the first entry, wayland, but DISPLAY serves the second, xcb, so a display
// is found.
const DisplayRow kRows[] = {
    {.name = "NothingSet", .missing = true},
    {.name = "EmptyDisplay", .display = "", .wayland = "", .missing = true},
    {.name = "X11", .display = ":0", .missing = false},
    {.name = "Wayland", .wayland = "wayland-1", .missing = false},
    {.name = "WaylandDefaultSocket", .platform = "wayland", .waylandSocket = true, .missing = false},
    {.name = "WaylandDefaultSocketAlone", .waylandSocket = true, .missing = false},
    {.name = "DefaultSocketButX11Asked", .platform = "xcb", .waylandSocket = true, .missing = true},
    {.name = "Offscreen", .platform = "offscreen", .missing = false},
    {.name = "OffscreenWithOptions", .platform = "offscreen:fontengine=freetype", .missing = false},
    {.name = "Minimal", .platform = "minimal", .missing = false},
    {.name = "X11AskedWithoutDisplay", .wayland = "wayland-1", .platform = "xcb", .missing = true},
    {.name = "WaylandAskedWithoutSocket", .display = ":0", .platform = "wayland", .missing = true},
    {.name = "ListFallsBackToX11", .display = ":0", .platform = "wayland;xcb", .missing = false},
    {.name = "ListWithoutAnyDisplay", .platform = "wayland-egl;xcb", .missing = true},
    {.name = "ListEndingInOffscreen", .platform = "xcb;offscreen", .missing = false},
    {.name = "ArgumentBeatsTheVariable", .platform = "offscreen", .args = {"-platform", "xcb"}, .missing = true},
    {.name = "ArgumentWithTwoDashes", .args = {"--platform", "offscreen"}, .missing = false},
    {.name = "DisplayArgument", .args = {"-display", ":1"}, .missing = false},
    {.name = "PlatformArgumentWithoutValue", .platform = "offscreen", .args = {"-platform"}, .missing = false},
    {.name = "OtherArguments", .args = {"-style", "fusion", "tone.wav"}, .missing = true},
};

class DisplayTest : public ::testing::TestWithParam<DisplayRow> {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = ::getenv(name);
      // Copied before the variable is unset, as getenv's pointer may not outlive that; nullopt
      // keeps an unset variable apart from an empty one.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
    if (!runtime_.empty()) fs::remove_all(runtime_);
  }
  // A runtime folder with a socket by the name a Wayland compositor listens on.
  void WaylandSocket() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/display-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime_ / "wayland-0").string();
    // The size takes in the terminating null: the path has 34 characters, so 35 bytes go into
    // sun_path, which holds 108 on Linux.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket's file, which stays after the close, so the name is there with
    // nothing listening.
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(s);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }

 private:
  std::vector<std::optional<std::string>> saved_;
  fs::path runtime_;
};

TEST_P(DisplayTest, FindsTheDisplayQtWouldOpen) {
  const DisplayRow& row = GetParam();
  if (row.display) ::setenv("DISPLAY", row.display, 1);
  if (row.wayland) ::setenv("WAYLAND_DISPLAY", row.wayland, 1);
  if (row.platform) ::setenv("QT_QPA_PLATFORM", row.platform, 1);
  if (row.waylandSocket) WaylandSocket();
  // The program's name takes index 0. With "-platform" alone the count is 2 and no value follows
  // it, so that row expects the variable's offscreen to hold.
  std::vector<const char*> argv{"program"};
  argv.insert(argv.end(), row.args.begin(), row.args.end());
  EXPECT_EQ(platform::DisplayMissing(static_cast<int>(argv.size()), argv.data()), row.missing);
}

INSTANTIATE_TEST_SUITE_P(Environments, DisplayTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
