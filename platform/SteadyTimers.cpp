/*
 * Runs each timer's callback on its own thread, with a map from identifier to shared timer state
 * guarded by one lock. Killing takes the entry out of the map first, then flags, wakes and joins
 * the thread.
 */
#include "SteadyTimers.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "Threads.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  std::mutex lock;
  std::condition_variable wake;
  bool killed = false;  // under lock
  std::thread thread;
};

void RunTimer(Timer& timer, UINT id, std::chrono::milliseconds delay, bool periodic,
              LPTIMECALLBACK callback, DWORD_PTR user) {
  Clock::time_point due = Clock::now() + delay;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(timer.lock);
      // The flag is tested before the time, so a killed timer makes no further call even when one
      // is overdue.
      if (timer.wake.wait_until(hold, due, [&] { return timer.killed; })) return;
    }
    callback(id, 0, user, 0, 0);
    if (!periodic) return;
    due += delay;
    // After a call that overran whole periods, the missed calls are dropped.
    const Clock::time_point now = Clock::now();
    // With a delay of 10 and a call due at 10 that ends at 37, due goes to 20, then 30: one late
    // call runs at once, and the next is due at 40.
    if (due < now) due += (now - due) / delay * delay;
  }
}

class SteadyTimers final : public TimerService {
 public:
  ~SteadyTimers() override {
    std::map<UINT, std::shared_ptr<Timer>> left;
    {
      std::lock_guard<std::mutex> hold(lock_);
      left.swap(timers_);
    }
    for (auto& [id, timer] : left) Stop(*timer);
  }

  UINT SetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) override {
    if (!callback || delay == 0 || (flags & ~TIME_PERIODIC) != 0) return 0;
    auto timer = std::make_shared<Timer>();
    // Held until the timer is in the map, so a first call that kills its own identifier waits and
    // then finds it.
    std::lock_guard<std::mutex> hold(lock_);
    const UINT id = nextId_++;
    // Skips 0 on wraparound, since 0 reports failure.
    if (nextId_ == 0) nextId_ = 1;
    // The thread keeps its own reference: a timer killed from its own call
    // outlives the kill. A timer without its thread is one that cannot be set.
    if (!StartThread(timer->thread, [timer, id, delay, flags, callback, user] {
          RunTimer(*timer, id, std::chrono::milliseconds(delay), (flags & TIME_PERIODIC) != 0,
                   callback, user);
        }))
      return 0;
    timers_.emplace(id, std::move(timer));
    return id;
  }

  MMRESULT KillEvent(UINT timerId) override {
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = timers_.find(timerId);
      if (it == timers_.end()) return MMSYSERR_INVALPARAM;
      timer = std::move(it->second);
      timers_.erase(it);
    }
    // Runs after lock_ is released: the join may wait for a callback that itself needs lock_ to
    // set or kill timers.
    Stop(*timer);
    return TIMERR_NOERROR;
  }

  void Sleep(DWORD milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

 private:
  static void Stop(Timer& timer) {
    {
      std::lock_guard<std::mutex> hold(timer.lock);
      timer.killed = true;
    }
    timer.wake.notify_all();
    // A thread cannot join itself, so a kill from the timer's own callback detaches it; the loop
    // ends once that callback returns.
    if (timer.thread.get_id() == std::this_thread::get_id())
      timer.thread.detach();
    else
      timer.thread.join();
  }

  std::mutex lock_;
  std::map<UINT, std::shared_ptr<Timer>> timers_;
  UINT nextId_ = 1;
};

}  // namespace

std::unique_ptr<TimerService> MakeSteadyTimers() { return std::make_unique<SteadyTimers>(); }

}  // namespace platform
