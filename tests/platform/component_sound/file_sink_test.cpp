// TToneGen played through the real backend and alsa-lib into a file sink:
// what reaches the device is the component's image, volume gain applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlsaSound.h"
#include "PrivateAlsa.h"
#include "SoundSystem.h"
#include "TestImages.h"
#include "WaveImage.h"
#include "ToneGen.h"
#include "Watchdog.h"

namespace {

// SetUp installs a fresh backend for each row, the test sets up a TToneGen from the row and plays
// it, and the component's own image is then copied out to compute the expected samples. The
// backend is uninstalled before the capture at capturePath is read. main sets that path and points
// ALSA's default device at it before the tests run.
std::string capturePath;

std::vector<int16_t> Captured() {
  std::ifstream in(capturePath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  // Going through uint8_t stops a negative low byte from overwriting the high one by sign
  // extension.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  return samples;
}

// left and right are percentages, turned into 16-bit gains by the test.
struct ToneRow {
  const char* name;
  TTGWave wave;
  int16_t frequency;
  int16_t duration;
  TTGResolution resolution;
  TTGQuality quality;
  bool stereo;
  int16_t left, right;
};
void PrintTo(const ToneRow& row, std::ostream* os) { *os << row.name; }

class ComponentFileSink : public ::testing::TestWithParam<ToneRow> {
 protected:
  // The old capture goes first, so a row that opens no device finds no file and fails on size
  // instead of reading the previous row's samples.
  void SetUp() override {
    std::filesystem::remove(capturePath);
    platform::InstallSound(platform::MakeAlsaSound("component_file_sink_tests", nullptr));
  }
  // Runs even when an ASSERT leaves the test body early, so the backend never stays installed into
  // the next row.
  void TearDown() override { platform::InstallSound(nullptr); }
};

TEST_P(ComponentFileSink, DeviceReceivesTheImageAtTheComponentsVolume) {
  const ToneRow& row = GetParam();
  alsatest::Watchdog watchdog(row.name);
  std::vector<uint8_t> image;
  {
    TToneGen tone(nullptr);
    tone.SetAsync(false);  // returns when played, so the capture is complete
    tone.SetWaveform(row.wave);
    tone.SetFrequency(row.frequency);
    tone.SetDuration(row.duration);
    tone.SetResolution(row.resolution);
    tone.SetQuality(row.quality);
    tone.SetStereo(row.stereo);
    tone.SetLeftVolume(row.left);
    tone.SetRightVolume(row.right);
    tone.Play();
    const uint8_t* block = tone.GetDataBuffer();
    ASSERT_NE(block, nullptr);
    // Copied while the tone still exists. The block must be readable for 32 bytes past its extent;
    // ExpectedOutput goes by the header's data size and ignores them.
    image.assign(block, block + platform::WaveImageExtent(block) + 32);
  }
  platform::InstallSound(nullptr);  // closes the PCM, and so the file
  // Integer division rounds down: 70 and 30 percent give 45874 and 19660, packed as 0x4CCCB332
  // with left in the low word.
  const uint32_t volume = uint32_t(row.left * 65535 / 100) | uint32_t(row.right * 65535 / 100) << 16;
  const std::vector<int16_t> want = alsatest::ExpectedOutput(image, volume);
  const std::vector<int16_t> got = Captured();
  // Keeps the loops below inside got. What follows the tone must be zero.
  ASSERT_GE(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
  for (size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "after the tone, sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Tones, ComponentFileSink,
    ::testing::Values(
        ToneRow{"Sine1000Mono16At96000", tgSine, 1000, 100, tg16Bit, tgHiQ, false, 100, 100},
        ToneRow{"SquareStereo8At44100HalfRight", tgSquare, 440, 50, tg8Bit, tgLoQ, true, 100, 50},
        ToneRow{"TriangleOddDataSize", tgTriangle, 300, 15, tg16Bit, tgLoQ, false, 70, 30},
        ToneRow{"NoiseStereo16", tgNoise, 440, 20, tg16Bit, tgHiQ, true, 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// alsa is declared first and so outlives the tests that use its directory.
int main(int argc, char** argv) {
  alsatest::PrivateAlsa alsa;
  capturePath = alsa.Root() + "/capture.raw";
  alsa.WriteAsoundrc("pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + capturePath +
                     "\"\n  format \"raw\"\n}\n");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
