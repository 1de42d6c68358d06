#include "Splice.h"

#include <cstdlib>
#include <limits>

namespace platform {

void SamplesOf(const char* frames, size_t count, unsigned bitsPerSample, unsigned channels,
               std::vector<int32_t>& out) {
  const size_t samples = count * channels;
  out.resize(samples);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frames);
  if (bitsPerSample == 16) {
    for (size_t i = 0; i < samples; ++i) out[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
  } else {
    for (size_t i = 0; i < samples; ++i) out[i] = int32_t(bytes[i]) - 128;
  }
}

int64_t BestSplice(const std::vector<int32_t>& played, const std::vector<int32_t>& around,
                   unsigned channels, int64_t lowest, int64_t highest, int64_t wanted) {
  const size_t window = played.size();
  int64_t best = wanted;
  uint64_t bestScore = std::numeric_limits<uint64_t>::max();
  for (int64_t d = lowest; d <= highest; ++d) {
    if (d == 0) continue;
    const size_t at = size_t(d - lowest) * channels;
    if (at + window > around.size()) break;
    uint64_t score = 0;
    for (size_t i = 0; i < window && score <= bestScore; ++i) {
      const int64_t diff = int64_t(played[i]) - around[at + i];
      score += uint64_t(diff * diff);
    }
    if (score < bestScore || (score == bestScore && std::llabs(d - wanted) < std::llabs(best - wanted))) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}

}  // namespace platform
