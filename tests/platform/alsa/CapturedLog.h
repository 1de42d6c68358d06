// The library's log lines, kept while it lives (and echoed to standard error
// when asked), so that a test can count what the sound layer said.
#pragma once
#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Log.h"

namespace alsatest {

class CapturedLog {
 public:
  explicit CapturedLog(bool echo = false) {
    platform::SetLogSink([this, echo](const std::string& line) {
      std::lock_guard<std::mutex> l(lock_);
      lines_.push_back(line);
      if (echo) std::fprintf(stderr, "log: %s\n", line.c_str());
    });
  }
  ~CapturedLog() { platform::SetLogSink({}); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  size_t CountIf(const std::function<bool(const std::string&)>& match) {
    std::lock_guard<std::mutex> l(lock_);
    return size_t(std::count_if(lines_.begin(), lines_.end(), match));
  }
  // Lines that contain `part`.
  size_t Count(const std::string& part) {
    return CountIf([&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace alsatest
