// Exports a few wave files for outside readers to check, and prints for each:
// file channels rate bytes-per-sample frames.
#include <cstdio>
#include <string>

#include "ToneGen.h"

// Exits with 2 on a wrong argument count, with 1 at the first file that cannot be built or
// written, and with 0 once all are done. Lines already printed before a failure describe files
// that were exported.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  struct Sample {
    const char* name;
    int16_t duration;
    TTGWave wave;
    TTGResolution resolution;
    TTGQuality quality;
    bool stereo;
  };
  const Sample samples[] = {
      {"endless_16bit_mono_96000.wav", 1000, tgSine, tg16Bit, tgHiQ, false},
      {"odd_16bit_mono_44100_15ms.wav", 15, tgSquare, tg16Bit, tgLoQ, false},
      {"cut_16bit_stereo_44100_15ms.wav", 15, tgTriangle, tg16Bit, tgLoQ, true},
      {"stereo_8bit_44100_10ms.wav", 10, tgSawtooth, tg8Bit, tgLoQ, true},
      {"noise_8bit_mono_96000_37ms.wav", 37, tgNoise, tg8Bit, tgHiQ, false},
      {"stereo_16bit_96000_250ms.wav", 250, tgSine, tg16Bit, tgHiQ, true},
  };
  for (const Sample& s : samples) {
    TToneGen t;
    t.SetDuration(s.duration);
    t.SetWaveform(s.wave);
    t.SetResolution(s.resolution);
    t.SetQuality(s.quality);
    t.SetStereo(s.stereo);
    const std::string path = std::string(argv[1]) + "/" + s.name;
    if (!t.Prepare() || !t.ExportFile(path)) {
      std::fprintf(stderr, "cannot export %s\n", path.c_str());
      return 1;
    }
    const unsigned channels = s.stereo ? 2 : 1, width = s.resolution == tg16Bit ? 2 : 1;
    const unsigned rate = s.quality == tgHiQ ? 96000 : 44100;
    // Same order as the component: rounded down for one channel, then multiplied by the channels.
    // For 15 ms of 16-bit sound at 44100 Hz that is 13230 / 10 = 1323 bytes, or 2646 in stereo.
    // The division in the printf drops a cut frame, so both 15 ms files report 661 frames.
    const unsigned dataSize = width * s.duration * (rate / 100) / 10 * channels;
    std::printf("%s %u %u %u %u\n", path.c_str(), channels, rate, width, dataSize / (channels * width));
  }
  return 0;
}
