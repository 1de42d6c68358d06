// For a test program on the real ALSA backend: ALSA reads the program's own
// configuration (ALSA_CONFIGURATION, a path the build gives) and no sound
// server is reachable, whatever the machine or the user set up. Included by
// one source file of the program; it takes effect before main(), so before
// anything asks ALSA. (A list of variables in a discovered test's ENVIRONMENT
// reaches only its first entry.)
#pragma once
#include <cstdlib>

namespace tirvel::testing {

inline const bool kOwnAlsaConfiguration = [] {
  setenv("ALSA_CONFIG_PATH", ALSA_CONFIGURATION, 1);
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("PULSE_SERVER");
  return true;
}();

}  // namespace tirvel::testing
