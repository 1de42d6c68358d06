// A private place for a test program's ALSA configuration: its own HOME
// (and so its own ~/.asoundrc), an empty runtime folder and no sound server
// address, so nothing the machine or the user set up reaches "default".
// Create it first thing in main(), before anything asks ALSA.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace alsatest {

class PrivateAlsa {
 public:
  PrivateAlsa() {
    char pattern[] = "/tmp/alsa-test-XXXXXX";
    root_ = mkdtemp(pattern) ? pattern : "";
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Runtime());
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    unsetenv("PULSE_SERVER");
    unsetenv("ALSA_CONFIG_PATH");
  }
  ~PrivateAlsa() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  PrivateAlsa(const PrivateAlsa&) = delete;
  PrivateAlsa& operator=(const PrivateAlsa&) = delete;

  std::string Root() const { return root_; }
  std::string Home() const { return root_ + "/home"; }
  std::string Runtime() const { return root_ + "/run"; }
  void WriteAsoundrc(const std::string& text) const { Write(Home() + "/.asoundrc", text); }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  std::string root_;
};

}  // namespace alsatest
