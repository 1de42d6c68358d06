// What the sound server and the user are shown of this program's sound: the
// stream's name and icon, and the output device's name.
#pragma once
#include <string>

#include "AlsaApi.h"

namespace platform {

// Names every stream this process opens after `program`, with the icon of
// `iconName`, for the sound server (PulseAudio through the pulse plugin,
// PipeWire through its own), through the plugins' environment and only where
// the user has set nothing. Call it at start-up, before other threads exist:
// it calls setenv().
void NameStreamsAfter(const char* program, const char* iconName);

// The first line of a name hint's description as a device name of at most 31
// bytes: a longer one that describes the route ("... through the PulseAudio
// sound server") gives the name at its end, anything else is cut without
// splitting a UTF-8 sequence; trailing blanks dropped.
std::string DeviceNameFrom(const char* description);

// The description of PCM `device` as ALSA's name hints give it (first line,
// cut as above); `fallback` when it has none.
std::string DescribedDeviceName(const AlsaApi& api, const char* device, const char* fallback);

}  // namespace platform
