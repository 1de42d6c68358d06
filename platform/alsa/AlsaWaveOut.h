// Wave output streaming on ALSA. Device 0 is the PCM named at construction
// ("default" in the programs). The device keeps at most 80 ms of sound in
// ALSA's buffer, so a header's memory is read at most that long before it is
// heard.
#pragma once
#include <memory>
#include <string>

#include "WaveOut.h"

namespace platform {

std::unique_ptr<WaveOutDevice> MakeAlsaWaveOut(std::string pcmName = "default");

}  // namespace platform
