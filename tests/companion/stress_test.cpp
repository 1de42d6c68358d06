// Table builds on the dialog's thread against refills from the real timer
// backend at a millisecond rate: no refill ever copies from a half-built
// table, and after the stop no refill runs. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "EngineFixture.h"
#include "SteadyTimers.h"

namespace tirvel::testing {
namespace {

std::atomic<int> g_refills{0};
LPTIMECALLBACK g_refill = nullptr;

void CountedRefill(UINT id, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2) {
  g_refill(id, message, user, dw1, dw2);
  ++g_refills;
}

// The steady timers with every delay cut to 1 ms and no pauses.
class FastTimers final : public platform::TimerService {
 public:
  UINT SetEvent(UINT, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) override {
    g_refill = callback;
    return real_->SetEvent(1, resolution, &CountedRefill, user, flags);
  }
  MMRESULT KillEvent(UINT id) override { return real_->KillEvent(id); }
  void Sleep(DWORD) override {}

 private:
  std::unique_ptr<platform::TimerService> real_ = platform::MakeSteadyTimers();
};

// Under the lock: each half was written by one copy run, so it holds one
// table's magnitude throughout.
::testing::AssertionResult HalvesAreWhole() {
  std::lock_guard<std::mutex> hold(g_tableLock);
  if (g_tableIndex >= g_period) return ::testing::AssertionFailure() << "read position " << g_tableIndex;
  for (uint32_t begin : {0u, kHalfSamples}) {
    const int magnitude = std::abs(g_sampleBuffer[begin]);
    for (uint32_t i = begin; i < begin + kHalfSamples; ++i)
      if (std::abs(g_sampleBuffer[i]) != magnitude)
        return ::testing::AssertionFailure() << "half at " << begin << " mixes tables at " << i;
  }
  return ::testing::AssertionSuccess();
}

TEST(StressTest, BuildsAgainstFastRefillsNeverTearATable) {
  ResetEngine();
  platform::InstallTimers(std::make_unique<FastTimers>());
  platform::InstallWaveOut(std::make_unique<platform::testing::FakeWaveOut>());
  ASSERT_EQ(StartToneStream(), StreamResult::Ok);
  g_waveform = 1;  // square: 30 % and 70 % differ in magnitude at every entry
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int builds = 0;
  bool checked = false;
  while ((g_refills < 600 || !checked) && std::chrono::steady_clock::now() < deadline) {
    BuildWaveTable(1000, builds++ % 2 ? 30 : 70);
    // Room for the timer's thread: the lock is not fair, and back-to-back
    // builds would starve the refills rather than race them.
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (g_refills >= 4 && builds % 64 == 0) {
      ASSERT_TRUE(HalvesAreWhole());
      checked = true;
    }
  }
  StopToneStream();
  const int refills = g_refills;
  EXPECT_GE(refills, 600);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_refills, refills);
  platform::InstallWaveOut(nullptr);
  platform::InstallTimers(nullptr);
  ResetEngine();
}

}  // namespace
}  // namespace tirvel::testing
