// Shared by the companion's tests: the engine put back to its state at
// process start, and the clocked device and timer doubles installed for the
// process while a test runs.
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CallLog.h"
#include "Engine.h"
#include "FakeClock.h"
#include "FakeWaveOut.h"

namespace tirvel::testing {

inline void ResetEngine() {
  g_waveform = 0;
  g_waveTable.fill(0);
  g_period = 0;
  g_tableIndex = 0;
  g_writePos = 0;
  g_streamStopped = false;
  delete[] g_sampleBuffer;  // left by a start that failed after allocating
  g_sampleBuffer = nullptr;
  g_waveHeader = WAVEHDR{};
  g_waveOut = nullptr;
  g_timerId = 0;
  g_deviceCaps = WAVEOUTCAPSA{};
  g_ticksUntilDeviceName = 70;
  g_statusLine = nullptr;
  g_headerDone = false;
}

// Records what the engine writes into the status line, and whether the table
// lock was free at that moment.
class RecordingStatusLine final : public StatusLine {
 public:
  std::vector<std::string> texts;
  bool lockHeld = false;

  void SetText(const char* text) override {
    if (g_tableLock.try_lock())
      g_tableLock.unlock();
    else
      lockHeld = true;
    texts.emplace_back(text);
  }
};

class StreamDoubles {
 public:
  StreamDoubles() {
    ResetEngine();
    auto clock = std::make_unique<platform::testing::FakeClock>(&log);
    auto device = std::make_unique<platform::testing::FakeWaveOut>(clock.get(), &log);
    clock_ = clock.get();
    device_ = device.get();
    platform::InstallTimers(std::move(clock));
    platform::InstallWaveOut(std::move(device));
  }
  ~StreamDoubles() {
    platform::InstallWaveOut(nullptr);
    platform::InstallTimers(nullptr);
    ResetEngine();
  }
  StreamDoubles(const StreamDoubles&) = delete;
  StreamDoubles& operator=(const StreamDoubles&) = delete;

  platform::testing::FakeClock& clock() { return *clock_; }
  platform::testing::FakeWaveOut& device() { return *device_; }

  platform::testing::CallLog log;

 private:
  platform::testing::FakeClock* clock_;
  platform::testing::FakeWaveOut* device_;
};

// Table rows print as their names in test listings. (Same unnamed namespace
// as the rows of the file that includes this.)
namespace {
template <class Row>
  requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}
}  // namespace

}  // namespace tirvel::testing
