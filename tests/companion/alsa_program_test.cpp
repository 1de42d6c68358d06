// The program on the real ALSA backend and timers where ALSA's "default" is
// its null device (a configuration of the test's own): a thread that the
// system refuses fails the step that needed it, with that step's box and
// exit code 0; without a fault the dialog runs and closes at once. Message
// boxes are recorded rather than shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <chrono>

#include "AlsaWaveOut.h"
#include "EngineFixture.h"
#include "OwnAlsaConfiguration.h"
#include "Program.h"
#include "RecordingMessageBoxes.h"
#include "ShownWindows.h"
#include "SteadyTimers.h"
#include "Threads.h"

namespace tirvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The ALSA wave output, with the next thread start refused just before its
// device count (the count's own bounded look at the device), just before its
// open (the device's thread) or just after it (the refill timer's).
class RefusingThreadAround final : public platform::WaveOutDevice {
 public:
  enum When { Never, BeforeCount, BeforeOpen, AfterOpen };
  explicit RefusingThreadAround(When when) : when_(when) {}

  UINT GetNumDevs() override {
    if (when_ == BeforeCount) platform::FailNextThreadStarts(1);
    return real_->GetNumDevs();
  }
  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    return real_->GetDevCaps(device, caps, size);
  }
  MMRESULT Open(HWAVEOUT* device, UINT id, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override {
    if (when_ == BeforeOpen) platform::FailNextThreadStarts(1);
    const MMRESULT result = real_->Open(device, id, format, callback, instance, flags);
    if (when_ == AfterOpen) platform::FailNextThreadStarts(1);
    return result;
  }
  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return real_->PrepareHeader(device, header, size);
  }
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return real_->UnprepareHeader(device, header, size);
  }
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override { return real_->Write(device, header, size); }
  MMRESULT Reset(HWAVEOUT device) override { return real_->Reset(device); }
  MMRESULT Close(HWAVEOUT device) override { return real_->Close(device); }

 private:
  const When when_;
  std::unique_ptr<platform::WaveOutDevice> real_ = platform::MakeAlsaWaveOut();
};

class OnTheNullDevice {
 public:
  explicit OnTheNullDevice(RefusingThreadAround::When when) {
    ResetEngine();
    platform::InstallWaveOut(std::make_unique<RefusingThreadAround>(when));
    platform::InstallTimers(platform::MakeSteadyTimers());
  }
  ~OnTheNullDevice() {
    platform::FailNextThreadStarts(0);
    platform::InstallWaveOut(nullptr);
    platform::InstallTimers(nullptr);
    ResetEngine();
  }
};

struct ThreadRow {
  const char* name;
  RefusingThreadAround::When when;
  std::string text;
  UINT type;
};

class ThreadRefusedTest : public ::testing::TestWithParam<ThreadRow> {};

TEST_P(ThreadRefusedTest, ShowsTheStepsBoxAndExitsWithZero) {
  OnTheNullDevice sound(GetParam().when);
  platform::testing::ScopedRecordingMessageBoxes boxes;
  ShownWindows windows;
  // A dialog that opens after all is closed again, so the test fails rather than hangs.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  guard.start(5000);
  EXPECT_EQ(WinMain(), 0);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, GetParam().text);
  EXPECT_EQ(boxes->boxes[0].style, GetParam().type);
  EXPECT_TRUE(windows.titles.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ThreadRefusedTest,
    ::testing::Values(ThreadRow{"CountsThread", RefusingThreadAround::BeforeCount,
                                "Can not find waveform output device.", MB_OK | MB_ICONEXCLAMATION},
                      ThreadRow{"DeviceThread", RefusingThreadAround::BeforeOpen,
                                "Failed to open waveform output device.", MB_OK | MB_ICONEXCLAMATION},
                      ThreadRow{"TimerThread", RefusingThreadAround::AfterOpen, "Error setting timer", MB_OK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NullDeviceProgramTest, RunsTheDialogAndEndsAtOnce) {
  OnTheNullDevice sound(RefusingThreadAround::Never);
  platform::testing::ScopedRecordingMessageBoxes boxes;
  Clock::time_point closed;
  bool shown = false;
  QTimer::singleShot(1500, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    shown = dialog != nullptr;
    closed = Clock::now();
    if (dialog) dialog->close();
  });
  EXPECT_EQ(WinMain(), 0);
  const double took = std::chrono::duration<double>(Clock::now() - closed).count();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(boxes->boxes.empty());
  EXPECT_LT(took, 1.0);
  EXPECT_STREQ(g_deviceCaps.szPname, "ALSA default output");  // "default" has no description here
}

}  // namespace
}  // namespace tirvel::testing
