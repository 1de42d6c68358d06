// The library's diagnostic log: lines go to standard error prefixed with the
// program's name, or to a sink a test installs.
#pragma once
#include <functional>
#include <string>

namespace platform {

void Log(const std::string& line);
// Replaces the sink; an empty function restores standard error.
void SetLogSink(std::function<void(const std::string&)> sink);

}  // namespace platform
