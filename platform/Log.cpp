/*
 * Both kinds of line pass through one mutex to the sink or standard error, so a sink is never
 * swapped mid-call. A sink must not call back into these functions, because the mutex is not
 * recursive.
 */
#include "Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {
std::mutex sinkLock;
std::function<void(const std::string&)> sink;

bool DetailWanted() {
  // Evaluated once, on the first detail line without a sink; later environment changes have no
  // effect.
  static const bool wanted = [] {
    const char* value = std::getenv("PELORIN_SOUND_LOG");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return wanted;
}

void Write(const std::string& line, bool detail) {
  std::lock_guard<std::mutex> lock(sinkLock);
  if (sink) {
    sink(line);
    return;
  }
  if (detail && !DetailWanted()) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}
}  // namespace

void Log(const std::string& line) { Write(line, false); }
void LogDetail(const std::string& line) { Write(line, true); }

void SetLogSink(std::function<void(const std::string&)> newSink) {
  std::lock_guard<std::mutex> lock(sinkLock);
  sink = std::move(newSink);
}

}  // namespace platform
