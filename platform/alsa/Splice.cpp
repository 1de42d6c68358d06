/*
 * Finds the offset at which a sound can be continued with the least mismatch, and blends the two
 * sides of such a jump. PCM bytes are unpacked into interleaved signed samples, the search scores
 * each offset on samples of that kind, and the fade unpacks both sides and writes the blend over
 * the second. Nothing is kept between calls, and the buffers must be as long as the counts say.
 */
#include "Splice.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace platform {

void SamplesOf(const char* frames, size_t count, unsigned bitsPerSample, unsigned channels,
               std::vector<int32_t>& out) {
  const size_t samples = count * channels;
  out.resize(samples);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frames);
  if (bitsPerSample == 16) {
    // Low byte first on any host: bytes 00 80 make 0x8000, which int16_t turns into -32768.
    for (size_t i = 0; i < samples; ++i) out[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
  } else {
    for (size_t i = 0; i < samples; ++i) out[i] = int32_t(bytes[i]) - 128;
  }
}

SpliceChoice BestSplice(const std::vector<int32_t>& played, const std::vector<int32_t>& around,
                        unsigned channels, int64_t lowest, int64_t highest, int64_t wanted) {
  const size_t window = played.size();
  // Returned as it is, with the largest mismatch, when no offset can be compared.
  int64_t best = wanted;
  uint64_t bestScore = std::numeric_limits<uint64_t>::max();
  for (int64_t d = lowest; d <= highest; ++d) {
    if (d == 0) continue;
    // The window before offset d starts d - lowest frames in: lowest -10, d -7 and two channels
    // give sample 6.
    const size_t at = size_t(d - lowest) * channels;
    if (at + window > around.size()) break;
    uint64_t score = 0;
    // An equal score goes on to the end, since a tie is decided by the distance from wanted.
    for (size_t i = 0; i < window && score <= bestScore; ++i) {
      const int64_t diff = int64_t(played[i]) - around[at + i];
      score += uint64_t(diff * diff);
    }
    if (score < bestScore || (score == bestScore && std::llabs(d - wanted) < std::llabs(best - wanted))) {
      bestScore = score;
      best = d;
    }
  }
  return {best, bestScore};
}

void CrossFade(const char* from, char* into, size_t count, unsigned bitsPerSample, unsigned channels) {
  // Both sides are copied first, because the result overwrites into.
  std::vector<int32_t> a, b;
  SamplesOf(from, count, bitsPerSample, channels, a);
  SamplesOf(into, count, bitsPerSample, channels, b);
  auto* out = reinterpret_cast<uint8_t*>(into);
  for (size_t frame = 0; frame < count; ++frame) {
    // Raised cosine: no corner where the fade begins or ends.
    const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * (double(frame) + 0.5) / double(count));
    for (unsigned c = 0; c < channels; ++c) {
      const size_t i = frame * channels + c;
      const int32_t v = int32_t(std::lround(a[i] * (1 - w) + b[i] * w));
      if (bitsPerSample == 16) {
        out[2 * i] = uint8_t(uint16_t(int16_t(v)) & 0xFF);
        out[2 * i + 1] = uint8_t(uint16_t(int16_t(v)) >> 8);
      } else {
        out[i] = uint8_t(v + 128);
      }
    }
  }
}

}  // namespace platform
