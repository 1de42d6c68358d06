// Plays through the real backend and real alsa-lib into an ALSA file sink
// set up by this program, and compares every captured sample with the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AlsaSound.h"
#include "PrivateAlsa.h"
#include "TestImages.h"
#include "Watchdog.h"

namespace {

using alsatest::ExpectedOutput;
using alsatest::Format;
using alsatest::MakeImage;
using alsatest::SpreadSamples;
using platform::AlsaSound;

// Each test builds a wave image, plays it through a fresh AlsaSound and reads back what the sink
// wrote to capturePath, which main fills in and names in the ALSA configuration before a test
// runs. Expected samples come from ExpectedOutput, so image and capture are compared as
// interleaved stereo 16-bit samples whatever the image's own format. The AlsaSound lives in an
// inner block because the capture is complete only once its destructor has run. One suite waits
// for a sound to end, the other stops a running loop, and a last test reads the device name.
std::string capturePath;

// A file that can't be opened yields an empty vector and passes the frame check, so callers must
// check the size before they compare.
std::vector<int16_t> Captured() {
  std::ifstream in(capturePath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size() % 4, 0u) << "the capture holds a part of a frame";
  std::vector<int16_t> samples(bytes.size() / 2);
  // Samples are stored low byte first. The casts to uint8_t keep a negative char from spreading
  // its sign: bytes FF 00 give 255, where a signed low byte would turn the result into -1.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  return samples;
}

// Polled while the backend may not have created the file yet, so an error counts as zero bytes
// rather than throwing.
uintmax_t CaptureBytes() {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(capturePath, error);
  return error ? 0 : size;
}

// Names the first differing sample instead of printing both captures.
::testing::AssertionResult SameSamples(const std::vector<int16_t>& got,
                                       const std::vector<int16_t>& want) {
  // The common part is compared first, so a wrong value is reported by position even when the
  // lengths differ too.
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure() << "sample " << i << " (frame " << i / 2 << ") is "
                                           << got[i] << ", expected " << want[i];
  if (got.size() != want.size())
    return ::testing::AssertionFailure()
           << got.size() << " samples captured, expected " << want.size();
  return ::testing::AssertionSuccess();
}

struct OnceRow {
  const char* name;
  Format format;
  size_t frames;
  size_t extraBytes;  // data ending inside a frame
  DWORD volume;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const OnceRow& row, std::ostream* os) { *os << row.name; }

class FileSinkOnce : public ::testing::TestWithParam<OnceRow> {};

TEST_P(FileSinkOnce, CapturesEveryFrameWithTheVolumeApplied) {
  const OnceRow& row = GetParam();
  alsatest::Watchdog watchdog(row.name);
  const std::vector<uint8_t> image =
      MakeImage(row.format, SpreadSamples(row.format, row.frames), 32, row.extraBytes);
  platform::AlsaSoundStatus status;
  {
    AlsaSound sound;
    // The volume has to be set first: without SND_ASYNC, PlaySound returns only after the sound
    // has played.
    ASSERT_EQ(sound.SetVolume(0, row.volume), MMSYSERR_NOERROR);
    ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
    status = sound.Status();
  }  // closing the PCM closes the file
  EXPECT_EQ(status.rate, row.format.rate);
  EXPECT_GT(status.periodFrames, 0u);
  // At most 50 ms may be buffered, cross-multiplied to stay in integers: 2205 frames at 44100 Hz,
  // 4800 at 96000 Hz.
  EXPECT_LE(status.bufferFrames * 1000000ull, 50000ull * row.format.rate)
      << status.bufferFrames << " frames buffered";
  EXPECT_EQ(status.underruns + status.suspends + status.deviceLosses, 0u);

  const std::vector<int16_t> expected = ExpectedOutput(image, row.volume);
  // Guards the row whose data ends inside a frame: 1000 stereo 16-bit frames plus 2 bytes make
  // 4002 bytes, and 4002 / 4 leaves 1000 whole frames, the odd bytes dropped.
  ASSERT_EQ(expected.size(), row.frames * 2);
  // The stream runs on in silence after the sound until it is closed.
  std::vector<int16_t> got = Captured();
  // Must stop the test on failure, since the next line forms an iterator at expected.size().
  ASSERT_GE(got.size(), expected.size());
  EXPECT_TRUE(std::all_of(got.begin() + long(expected.size()), got.end(), [](int16_t s) { return s == 0; }));
  got.resize(expected.size());
  EXPECT_TRUE(SameSamples(got, expected));
}

// The low word of the volume is the left gain. 0x7FFFFFFF keeps the left side whole and turns
// 32767 on the right into 32767 * 32767 / 65535 = 16383; 0x40004000 turns an 8-bit 0, widened to
// -32768, into -8192.
INSTANTIATE_TEST_SUITE_P(
    Alsa, FileSinkOnce,
    ::testing::Values(OnceRow{"Stereo16At96000FullVolume", {2, 96000, 16}, 9600, 0, 0xFFFFFFFF},
                      OnceRow{"Mono16At44100RightHalf", {1, 44100, 16}, 4410, 0, 0x7FFFFFFF},
                      OnceRow{"Stereo8At44100Quarter", {2, 44100, 8}, 4411, 0, 0x40004000},
                      OnceRow{"Mono8At96000RightOnly", {1, 96000, 8}, 5000, 0, 0xFFFF0000},
                      OnceRow{"Stereo16EndingInsideAFrame", {2, 44100, 16}, 1000, 2, 0x80018001},
                      OnceRow{"Mono16Silenced", {1, 44100, 16}, 1000, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoopRow {
  const char* name;
  Format format;
  size_t frames;
  DWORD volume;
};
void PrintTo(const LoopRow& row, std::ostream* os) { *os << row.name; }

class FileSinkLoop : public ::testing::TestWithParam<LoopRow> {};

TEST_P(FileSinkLoop, RepeatsWithoutGapOrRepeatUntilStopped) {
  const LoopRow& row = GetParam();
  alsatest::Watchdog watchdog(row.name);
  const std::vector<uint8_t> image = MakeImage(row.format, SpreadSamples(row.format, row.frames));
  const std::vector<int16_t> once = ExpectedOutput(image, row.volume);
  const uintmax_t loops = 6;
  {
    // Declared after the image, so it is destroyed first: an asynchronous SND_MEMORY sound needs
    // its image in memory for as long as it plays.
    AlsaSound sound;
    sound.SetVolume(0, row.volume);
    ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    // The file sink is not paced: the loop fills the file as fast as it can.
    while (CaptureBytes() < loops * row.frames * 4)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  }
  // The loop up to the stop, then silence until the stream closed.
  std::vector<int16_t> got = Captured();
  ASSERT_GE(got.size(), loops * once.size());
  // Finds how far the capture follows the endlessly repeated image. A gap, a repeated frame or a
  // lost one at a seam breaks the match there, so fewer than six loops fails the check below. For
  // 301 frames that is 6 * 602 = 3612 samples, the 7224 bytes waited for above.
  size_t end = 0;
  while (end < got.size() && got[end] == once[end % once.size()]) ++end;
  ASSERT_GE(end, loops * once.size());
  EXPECT_TRUE(std::all_of(got.begin() + long(end), got.end(), [](int16_t s) { return s == 0; }))
      << "something else than silence after the loop, from sample " << end;
  got.resize(end);
  std::vector<int16_t> want(end);
  for (size_t i = 0; i < want.size(); ++i) want[i] = once[i % once.size()];
  EXPECT_TRUE(SameSamples(got, want));
}

INSTANTIATE_TEST_SUITE_P(
    Alsa, FileSinkLoop,
    ::testing::Values(LoopRow{"Mono16ShorterThanAPeriod", {1, 44100, 16}, 301, 0xC000FFFF},
                      LoopRow{"Stereo8OverSeveralPeriods", {2, 96000, 8}, 2999, 0xFFFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSink, DeviceNameIsTheFirstLineOfTheDefaultDescription) {
  AlsaSound sound;
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(sound.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Capture file");
}

}  // namespace

// The PrivateAlsa object outlives the whole run, and the configuration is written before a test
// opens a device. The "!" replaces an existing default PCM instead of merging with it.
int main(int argc, char** argv) {
  alsatest::PrivateAlsa alsa;
  capturePath = alsa.Root() + "/capture.raw";
  // The description's line break is a real one: ALSA's strings have no escapes for it.
  alsa.WriteAsoundrc("pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + capturePath +
                     "\"\n  format \"raw\"\n  hint { show on description \"Capture file\n"
                     "for the tests\" }\n}\n");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
