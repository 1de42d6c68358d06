// The CPU time of another process, and the sound server's process, for the
// benchmarks that weigh a program's sound against the server's work.
#pragma once
#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "alsa/PulseRecording.h"

namespace benchsupport {

// Nanoseconds that the threads of `pid` have run, as the scheduler counts them.
inline double CpuNanoseconds(pid_t pid) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
      double ns = 0;
      if (in >> ns) total += ns;
    }
    closedir(dir);
  }
  return total;
}

// The private server of a with-pulse.sh run, else the user's.
inline std::optional<pid_t> ServerPid() {
  std::string pid;
  if (const char* script = std::getenv("PULSE_TEST_SERVER")) pid = alsatest::Output("'" + std::string(script) + "' pid");
  if (pid.empty()) pid = alsatest::Output("pgrep -x -o -u \"$(id -u)\" pulseaudio 2>/dev/null");
  if (pid.empty()) pid = alsatest::Output("pgrep -x -o -u \"$(id -u)\" pipewire-pulse 2>/dev/null");
  if (pid.empty()) return std::nullopt;
  return pid_t(std::atol(pid.c_str()));
}

}  // namespace benchsupport
