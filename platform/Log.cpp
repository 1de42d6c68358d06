/*
 * Routes diagnostic lines to a replaceable sink or to standard error, under one mutex.
 */
#include "Log.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex sinkLock;
std::function<void(const std::string&)> sink;
}  // namespace

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(sinkLock);
  if (sink) {
    // Called with the lock held, so a sink must not log or replace itself.
    sink(line);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

void SetLogSink(std::function<void(const std::string&)> newSink) {
  std::lock_guard<std::mutex> lock(sinkLock);
  sink = std::move(newSink);
}

}  // namespace platform
