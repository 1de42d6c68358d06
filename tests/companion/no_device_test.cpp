// The program on the real ALSA backend where ALSA knows no output device (a
// configuration of the test's own that defines none, and no sound server):
// only the box "Can not find waveform output device." is shown, never the
// dialog, and the exit code is 0. Message boxes are recorded rather than shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include "AlsaWaveOut.h"
#include "EngineFixture.h"
#include "OwnAlsaConfiguration.h"
#include "Program.h"
#include "RecordingMessageBoxes.h"
#include "ShownWindows.h"
#include "SteadyTimers.h"

namespace tirvel::testing {
namespace {

TEST(NoDeviceTest, OnlyTheNoDeviceBoxAndExitCodeZero) {
  ResetEngine();
  platform::InstallWaveOut(platform::MakeAlsaWaveOut());
  platform::InstallTimers(platform::MakeSteadyTimers());
  platform::testing::ScopedRecordingMessageBoxes boxes;
  ShownWindows windows;
  EXPECT_EQ(WinMain(), 0);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Can not find waveform output device.");
  EXPECT_EQ(boxes->boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes->boxes[0].caption, "<default>");
  EXPECT_TRUE(windows.titles.empty());
  platform::InstallWaveOut(nullptr);
  platform::InstallTimers(nullptr);
}

}  // namespace
}  // namespace tirvel::testing
