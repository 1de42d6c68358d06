// The calls that test doubles received, in the order they came, as short
// readable lines ("waveOutReset", "timeKillEvent 1"), shared by doubles so
// that a test sees the order across them.
#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace platform::testing {

class CallLog {
 public:
  void Add(std::string call) {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

}  // namespace platform::testing
