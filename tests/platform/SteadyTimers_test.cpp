// The steady-clock timer backend: identifiers, calls on the timer's own
// thread, one-shot and periodic timers, and a kill after which no call starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SteadyTimers.h"
#include "Threads.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Runs real timers and records what reaches their callback. Each test makes its own service and a
// Calls, whose address goes through SetEvent as the user value and comes back to Callback on the
// timer's thread; the fields written there are atomic for that reason. The plain fields, hold and
// killFromCall, have to be set before SetEvent starts that thread. Tests wait for calls with
// Reach, then kill the timer or let a few periods pass and look at the count.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<UINT> lastId{0};
  std::atomic<bool> inCall{false};
  std::atomic<bool> onCallerThread{false};
  std::thread::id caller = std::this_thread::get_id();
  std::chrono::milliseconds hold{0};
  TimerService* killFromCall = nullptr;

  static void Callback(UINT id, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2) {
    auto* self = reinterpret_cast<Calls*>(user);
    EXPECT_EQ(message, 0u);
    EXPECT_EQ(dw1 | dw2, 0u);
    self->inCall = true;
    if (std::this_thread::get_id() == self->caller) self->onCallerThread = true;
    self->lastId = id;
    std::this_thread::sleep_for(self->hold);
    // Killing comes before the count goes up, so once Reach(1) succeeds the kill has returned. A
    // KillEvent that waited here for its own call to end would never return, and Reach would give
    // up.
    if (self->killFromCall) self->killFromCall->KillEvent(id);
    ++self->count;
    self->inCall = false;
  }
  // Waits, bounded, until at least `n` calls have ended.
  bool Reach(int n) {
    // At 5 ms a turn, 2000 turns give up after about 10 seconds.
    for (int i = 0; i < 2000 && count < n; ++i) std::this_thread::sleep_for(5ms);
    return count >= n;
  }
};

DWORD_PTR User(Calls& calls) { return reinterpret_cast<DWORD_PTR>(&calls); }

TEST(SteadyTimersTest, PeriodicCallsComeOnTheTimersThreadWithItsIdentifier) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  const UINT id = timers->SetEvent(2, 1, &Calls::Callback, User(calls), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(calls.Reach(5));
  EXPECT_EQ(calls.lastId, id);
  EXPECT_FALSE(calls.onCallerThread);
  EXPECT_EQ(timers->KillEvent(id), TIMERR_NOERROR);
  // The first kill released the identifier, so a second one is refused.
  EXPECT_EQ(timers->KillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(SteadyTimersTest, NoCallStartsAfterTheKillAndOneUnderWayHasEnded) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  calls.hold = 30ms;
  const UINT id = timers->SetEvent(1, 1, &Calls::Callback, User(calls), TIME_PERIODIC);
  while (!calls.inCall) std::this_thread::sleep_for(1ms);
  // The call seen above holds for 30 ms and the poll looks every 1 ms, so the kill normally lands
  // inside a call and has to wait for it.
  ASSERT_EQ(timers->KillEvent(id), TIMERR_NOERROR);
  EXPECT_FALSE(calls.inCall);
  const int after = calls.count;
  // Longer than a 1 ms period and a 30 ms hold together, so a timer still running would add to the
  // count.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.count, after);
}

TEST(SteadyTimersTest, OneShotCallsOnce) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  const UINT id = timers->SetEvent(1, 0, &Calls::Callback, User(calls), TIME_ONESHOT);
  ASSERT_TRUE(calls.Reach(1));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls.count, 1);
  // A one-shot timer that has fired keeps its identifier until it is killed.
  EXPECT_EQ(timers->KillEvent(id), TIMERR_NOERROR);
}

TEST(SteadyTimersTest, ACallMayKillItsOwnTimer) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  calls.killFromCall = timers.get();
  timers->SetEvent(1, 0, &Calls::Callback, User(calls), TIME_PERIODIC);
  ASSERT_TRUE(calls.Reach(1));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls.count, 1);
}

TEST(SteadyTimersTest, IdentifiersAreDistinctAndRefusalsGiveZero) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  const UINT a = timers->SetEvent(1000, 0, &Calls::Callback, User(calls), TIME_PERIODIC);
  const UINT b = timers->SetEvent(1000, 0, &Calls::Callback, User(calls), TIME_PERIODIC);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // Each refusal spoils one argument: the delay, the callback, then the flags.
  EXPECT_EQ(timers->SetEvent(0, 0, &Calls::Callback, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timers->SetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timers->SetEvent(10, 0, &Calls::Callback, 0, 0x0010), 0u);
  // Destroying the service ends the timers still running.
  timers.reset();
  // With a period of 1000 ms neither timer is due yet, so a count here would mean that ending them
  // made a call.
  EXPECT_EQ(calls.count, 0);
}

// A timer whose thread the system refuses is a timer that cannot be set.
TEST(SteadyTimersTest, TimerWithoutItsThreadGivesZero) {
  auto timers = MakeSteadyTimers();
  Calls calls;
  // Only one start fails, so the same SetEvent must succeed the second time.
  FailNextThreadStarts(1);
  EXPECT_EQ(timers->SetEvent(2, 1, &Calls::Callback, User(calls), TIME_PERIODIC), 0u);
  const UINT id = timers->SetEvent(2, 1, &Calls::Callback, User(calls), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(calls.Reach(1));
  EXPECT_EQ(timers->KillEvent(id), TIMERR_NOERROR);
}

TEST(SteadyTimersTest, SleepPausesTheCaller) {
  auto timers = MakeSteadyTimers();
  const auto start = std::chrono::steady_clock::now();
  timers->Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
}  // namespace platform
