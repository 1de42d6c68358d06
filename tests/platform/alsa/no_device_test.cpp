// With an ALSA configuration that defines no device at all: every call
// returns, nothing plays, and ALSA's complaint reaches our log, not stderr.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "AlsaSound.h"
#include "Log.h"
#include "PrivateAlsa.h"
#include "TestImages.h"
#include "Watchdog.h"

namespace {

// Drives AlsaSound under an empty ALSA configuration and checks that the failure to open a device
// shows in return values, status counters and the log sink, while stderr stays empty. main()
// prepares the folder, the configuration and both paths; the test then redirects the log and
// descriptor 2, makes its calls, ends both redirections and judges what was gathered.
std::string emptyConfig;
std::string stderrPath;

// Sends file descriptor 2 to a file for the life of the object.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) {
    std::fflush(stderr);
    // Keeps the original target of descriptor 2 open, so that the destructor can put it back.
    saved_ = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(NoDevice, PlayFailsAtOnceAndAlsaSpeaksOnlyToOurLog) {
  alsatest::Watchdog watchdog("no-device play");
  std::mutex lock;
  std::vector<std::string> lines;
  platform::SetLogSink([&](const std::string& line) {
    std::lock_guard<std::mutex> l(lock);
    lines.push_back(line);
  });
  const alsatest::Format format{1, 44100, 16};
  const auto image = alsatest::MakeImage(format, alsatest::SpreadSamples(format, 4410));
  platform::AlsaSoundStatus status;
  WAVEOUTCAPSA caps{};
  DWORD volume = 0;
  {
    StderrToFile quiet(stderrPath);
    platform::AlsaSound sound;
    EXPECT_FALSE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
    // Handed over at once; the worker finds no device after the call returned.
    EXPECT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    while (sound.Status().openAttempts < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
    EXPECT_EQ(sound.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(sound.SetVolume(0, 0x00010002), MMSYSERR_NOERROR);
    EXPECT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
    status = sound.Status();
  }
  platform::SetLogSink({});

  EXPECT_STREQ(caps.szPname, "ALSA default output");
  EXPECT_EQ(volume, 0x00010002u);
  EXPECT_EQ(status.openAttempts, 2u);
  EXPECT_EQ(status.rate, 0u);

  std::ifstream err(stderrPath);
  const std::string printed((std::istreambuf_iterator<char>(err)),
                            std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "");
  auto count = [&](const char* part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  // ALSA says it at each open: one open for each of the two sounds.
  EXPECT_EQ(count("Unknown PCM default"), 2) << ::testing::PrintToString(lines);
  EXPECT_EQ(count("no sound device"), 1) << ::testing::PrintToString(lines);
}

}  // namespace

int main(int argc, char** argv) {
  alsatest::PrivateAlsa alsa;
  emptyConfig = alsa.Root() + "/empty.conf";
  stderrPath = alsa.Root() + "/stderr.txt";
  alsatest::PrivateAlsa::Write(emptyConfig, "");
  // Has to follow the construction of PrivateAlsa, which unsets this variable, and come before the
  // first ALSA call.
  setenv("ALSA_CONFIG_PATH", emptyConfig.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
