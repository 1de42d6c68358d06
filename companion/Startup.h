// Tirvel's process start on this platform: the sound streams named after the
// program, the application object, and the ALSA wave output, the steady
// timers and Qt's message boxes installed before WinMain runs.
#pragma once

namespace tirvel {

// main()'s body; returns WinMain's result.
int RunTirvel(int argc, char** argv);

}  // namespace tirvel
