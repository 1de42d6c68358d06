/*
 * Builds a complete wave image in memory from a set of tone settings, for tests to compare with a
 * component's output. ReferenceImage sizes the block, writes the header, shares the loudness
 * between the main voice and eight partial ones, and calls Voice for those that sound. Voice adds
 * its samples to what the block already holds, so the fill must be silence. The random seed is
 * shared state: it is fixed before the first voice and put back after the last. ApplySettings
 * gives a component the same settings, and SampleAt reads one frame back.
 */
#include "ReferenceImage.h"

#include <cmath>
#include <cstring>

#include "Random.h"
#include "ToneGenTestAccess.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct Format {
  bool is16;
  bool stereo;
  uint32_t rate;
  uint32_t dataSize;
};

// One voice, every frame in turn, exactly as the rules read.
void Voice(std::vector<uint8_t>& img, const Format& fmt, int32_t a, int16_t f, uint8_t w) {
  const long double offset = fmt.is16 ? 0.0L : 128.0L;
  const double Span = fmt.is16 ? static_cast<long double>(int64_t{a} * 65534) / 100
                               : static_cast<long double>(int64_t{a} * 254) / 100;
  const double Low = fmt.is16 ? static_cast<long double>(int64_t{a} * -32767) / 100
                              : static_cast<long double>(int64_t{a} * -127) / 100;
  // f must be above zero. At 96000 and 440 the period P is 218.18 frames, so L starts at 218 and H
  // is 109. At 44100 and 32767, P is 1.35 and H is 0, hence the test before Step divides by it.
  const double P = static_cast<long double>(fmt.rate) / f;
  uint32_t L = static_cast<uint32_t>(P);
  const uint32_t H = static_cast<uint32_t>(P + 0.5L) / 2;
  if (w > 4) w = 4;
  double W = 0, High = 0, Acc = 0, Step = 0;
  switch (w) {
    case 0: W = 6.283185307179586477L / L; break;
    case 1: High = Span / 2.0L; break;
    case 2: Acc = Low; Step = H == 0 ? 0.0 : static_cast<double>(Span / static_cast<long double>(H)); break;
    case 3: Acc = Low; Step = Span / static_cast<long double>(L); break;
    default: break;
  }
  uint32_t K = 1, j = 0;
  const uint32_t F = (fmt.is16 ? 2 : 1) * (fmt.stereo ? 2 : 1);
  for (uint64_t n = 0; n * F < fmt.dataSize; ++n) {
    double x = 0;
    switch (w) {
      case 0: x = static_cast<double>(truncl(sinl(j * static_cast<long double>(W)) / 2 * Span)); break;
      case 1: x = j < H ? Low : High; break;
      case 2:
        x = std::trunc(Acc);
        if (j < H) {
          Acc = Acc + static_cast<long double>(Step);
        } else {
          Acc = Acc - static_cast<long double>(Step);
          // Rounding, or a period longer than twice H, would otherwise carry the fall below Low.
          if (Acc < Low) Acc = Low;
        }
        break;
      case 3: x = std::trunc(Acc); Acc = Acc + static_cast<long double>(Step); break;
      default: {
        const uint32_t N = static_cast<uint32_t>(Span + 1.0L);
        // One draw a frame, so the samples depend on the order of voices and frames as well as on
        // the seed.
        x = rtl::Random(N) + static_cast<long double>(Low);
      }
    }
    // The 8-bit offset goes in before truncation, which changes the rounding. With a = 50, Low is
    // -63.5 and 64.5 becomes 64, or 64 below the middle; at 16 bits -16383.5 becomes -16383.
    const long double xp = offset + x;
    const int64_t t = static_cast<int64_t>(truncl(xp));
    uint8_t* p = &img[44 + n * F];
    if (fmt.is16) {
      const int32_t s = static_cast<int16_t>(p[0] | p[1] << 8);
      // The mix wraps at the sample width and is not clipped.
      const uint16_t v = static_cast<uint16_t>(s + t);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      if (fmt.stereo) { p[2] = p[0]; p[3] = p[1]; }
    } else {
      p[0] = static_cast<uint8_t>(p[0] - 128 + t);
      if (fmt.stereo) p[1] = p[0];
    }
    ++j;
    if (j == L) {
      j = 0;
      if (w != 0) Acc = Low;
      ++K;
      // Taking the difference from the truncated start keeps the pitch from drifting. With P =
      // 218.18 the first five periods have 218 frames and the sixth has 219, so six end at frame
      // 1309, the whole part of 6 * P.
      L = static_cast<uint32_t>(static_cast<long double>(K) * P - truncl(static_cast<long double>(K - 1) * P));
    }
  }
}

}  // namespace

std::vector<uint8_t> ReferenceImage(const ToneSettings& s) {
  const uint32_t saved = rtl::RandSeed();
  rtl::SetRandSeed(1);
  const bool is16 = s.resolution == tg16Bit;
  const uint32_t s10 = s.quality == tgHiQ ? 960 : 441;
  // Truncated before the stereo doubling: 3 ms of 16-bit sound at 44100 is 264 bytes, so stereo
  // gets 528, where doubling first would give 529.
  uint32_t D = static_cast<uint32_t>(int64_t{is16 ? 2 : 1} * s.duration * s10 / 10);
  if (s.stereo) D *= 2;
  const uint16_t channels = s.stereo ? 2 : 1, bits = is16 ? 16 : 8;

  // 44 bytes of header and 32 after the data, which the size fields leave out.
  std::vector<uint8_t> img(D + 76, is16 ? 0 : 128);
  std::memcpy(&img[0], "RIFF", 4);
  Put32(img, 4, D + 36);
  std::memcpy(&img[8], "WAVEfmt ", 8);
  Put32(img, 16, 16);
  Put16(img, 20, 1);
  Put16(img, 22, channels);
  Put32(img, 24, s10 * 100);
  Put32(img, 28, s10 * 100 * channels * bits / 8);
  Put16(img, 32, channels * bits / 8);
  Put16(img, 34, bits);
  std::memcpy(&img[36], "data", 4);
  Put32(img, 40, D);

  const Format fmt{is16, s.stereo, s10 * 100, D};
  int32_t sum = 0;
  for (int16_t a : s.amplitudes) sum += a;
  // The main voice gets what the partial ones leave of 100, and is skipped when nothing is left.
  // Beyond 100 the partial ones are scaled down: 150 and 50 become 75 and 25.
  if (100 - sum > 0) Voice(img, fmt, 100 - sum, s.frequency, s.waveform);
  for (int v = 0; v < 8; ++v) {
    int32_t a = s.amplitudes[v];
    if (sum > 100) a = a * 100 / sum;
    const long double value = s.frequencies[v];
    int32_t f = 0;
    // A value that is not finite leaves f at 0, which skips the voice. As a multiplier of 440, 0.5
    // gives 220, 100 is held to 20000 and 0 is raised to 20. As a plain frequency, 0.5 truncates
    // to 0 and is not heard.
    if (std::isfinite(value)) {
      if (s.useMultiplier) {
        const long double whole = truncl(s.frequency * value);
        f = whole > 20000 ? 20000 : whole < 20 ? 20 : static_cast<int32_t>(whole);
      } else if (std::fabs(value) < 32768) {
        f = static_cast<int32_t>(value);
      }
    }
    if (a > 0 && f > 0) Voice(img, fmt, a, static_cast<int16_t>(f), s.waveforms[v]);
  }
  rtl::SetRandSeed(saved);
  return img;
}

void ApplySettings(TToneGen& t, const ToneSettings& s) {
  t.SetFrequency(s.frequency);
  t.SetDuration(s.duration);
  t.SetWaveform(static_cast<TTGWave>(s.waveform));
  t.SetResolution(s.resolution);
  t.SetQuality(s.quality);
  t.SetStereo(s.stereo);
  t.SetAMUseMultiplier(s.useMultiplier);
  ToneGenTestAccess::Amplitudes(t) = s.amplitudes;
  for (int v = 0; v < 8; ++v) ToneGenTestAccess::Waveforms(t)[v] = static_cast<TTGWave>(s.waveforms[v]);
  ToneGenTestAccess::Frequencies(t) = s.frequencies;
}

int32_t SampleAt(const uint8_t* image, const ToneSettings& s, uint32_t n) {
  const uint32_t F = (s.resolution == tg16Bit ? 2 : 1) * (s.stereo ? 2 : 1);
  const uint8_t* p = image + 44 + size_t{n} * F;
  // Silence reads as 128 here, but as 0 at 16 bits.
  if (s.resolution != tg16Bit) return p[0];
  return static_cast<int16_t>(p[0] | p[1] << 8);
}
