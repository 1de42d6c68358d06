// Test double of the timer service: time stands still until the test moves
// it. Moving it calls every timer that falls due, in time order, on the
// moving thread, each at its own moment; Sleep moves the clock too (also from
// inside a timer's call). Use it from one thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CallLog.h"
#include "MMTimer.h"

namespace platform::testing {

class FakeClock final : public TimerService {
 public:
  // Sees time pass from `from` to `to` ms; `skipped` when Skip moved it.
  using Listener = std::function<void(int64_t from, int64_t to, bool skipped)>;

  explicit FakeClock(CallLog* log = nullptr) : log_(log) {}

  bool refuseTimers = false;
  // Called just before each timer call, with the timer's identifier.
  std::function<void(UINT)> beforeCall;

  int64_t Now() const { return now_; }
  size_t RunningTimers() const { return timers_.size(); }
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  void Advance(int64_t milliseconds) { AdvanceTo(now_ + milliseconds); }

  void AdvanceTo(int64_t target) {
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due))
          next = it;
      if (next == timers_.end()) break;
      const UINT id = next->first;
      const Timer timer = next->second;
      MoveTo(timer.due, false);
      if (auto it = timers_.find(id); it != timers_.end()) {
        if (timer.periodic)
          it->second.due += timer.delay;
        else
          timers_.erase(it);
      }
      if (beforeCall) beforeCall(id);
      timer.callback(id, 0, timer.user, 0, 0);
    }
    if (target > now_) MoveTo(target, false);
  }

  // Moves time on without calling any timer: the calls that would have come
  // meanwhile are dropped, and periodic timers keep their phase.
  void Skip(int64_t milliseconds) {
    const int64_t target = now_ + milliseconds;
    for (auto it = timers_.begin(); it != timers_.end();) {
      Timer& timer = it->second;
      if (timer.due > target) {
        ++it;
      } else if (timer.periodic) {
        timer.due += ((target - timer.due) / timer.delay + 1) * timer.delay;
        ++it;
      } else {
        it = timers_.erase(it);
      }
    }
    MoveTo(target, true);
  }

  UINT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                UINT flags) override {
    Record("timeSetEvent " + std::to_string(delay) + " " + std::to_string(resolution) +
           ((flags & TIME_PERIODIC) ? " periodic" : " oneshot"));
    if (refuseTimers || !callback || delay == 0 || (flags & ~TIME_PERIODIC) != 0) return 0;
    const UINT id = nextId_++;
    timers_[id] = Timer{now_ + delay, delay, (flags & TIME_PERIODIC) != 0, callback, user};
    return id;
  }

  MMRESULT KillEvent(UINT timerId) override {
    Record("timeKillEvent " + std::to_string(timerId));
    return timers_.erase(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
  }

  void Sleep(DWORD milliseconds) override {
    Record("Sleep " + std::to_string(milliseconds));
    Advance(milliseconds);
  }

 private:
  struct Timer {
    int64_t due;
    int64_t delay;
    bool periodic;
    LPTIMECALLBACK callback;
    DWORD_PTR user;
  };

  void MoveTo(int64_t time, bool skipped) {
    const int64_t from = now_;
    now_ = time;
    for (const Listener& listener : listeners_) listener(from, time, skipped);
  }
  void Record(std::string call) {
    if (log_) log_->Add(std::move(call));
  }

  CallLog* log_;
  int64_t now_ = 0;
  UINT nextId_ = 1;
  std::map<UINT, Timer> timers_;
  std::vector<Listener> listeners_;
};

}  // namespace platform::testing
