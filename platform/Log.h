// The library's diagnostic log: lines go to standard error prefixed with the
// program's name, or to a sink a test installs.
//
// Two kinds of line. Log() is for what the user can act on (no sound device,
// the sound server went away) and is always printed. LogDetail() is for the
// chatter below it (ALSA's configuration messages, recovered underruns): it
// reaches an installed sink, but standard error only when the environment
// variable PELORIN_SOUND_LOG is set to a non-empty value other than "0".
#pragma once
#include <functional>
#include <string>

namespace platform {

void Log(const std::string& line);
void LogDetail(const std::string& line);
// Replaces the sink; an empty function restores standard error. The sink gets
// every line of both kinds.
void SetLogSink(std::function<void(const std::string&)> sink);

}  // namespace platform
