#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "Voices.h"

namespace {

using tonegen::PeriodBoundaries;

int64_t Extended(double P, uint32_t K) { return static_cast<int64_t>(static_cast<long double>(K) * P); }

TEST(PeriodBoundaries, MatchTheExtendedProductForEveryVoicePeriod) {
  std::mt19937 random(20240611);
  for (uint32_t rate : {96000u, 44100u}) {
    for (int f = 1; f <= 32767; ++f) {
      const double P = static_cast<double>(static_cast<long double>(rate) / f);
      const PeriodBoundaries boundary(P);
      for (uint32_t K : {1u, 2u, 7u, 8u, 1000u, 65536u, 3145727u, static_cast<uint32_t>(random() % 3200000u + 1)})
        ASSERT_EQ(boundary(K), Extended(P, K)) << "f " << f << " rate " << rate << " K " << K;
    }
  }
}

// K × P just below a whole number, so close that the rounding to 64 bits
// reaches it: the extended product, not the exact one, decides.
TEST(PeriodBoundaries, FollowTheRoundingRightBelowAWholeNumber) {
  constexpr int shift = 37;  // P in [2^15, 2^16): P = M × 2^-37
  constexpr uint64_t mask = (uint64_t{1} << shift) - 1;
  int found = 0;
  for (uint64_t M = (uint64_t{1} << 52) + 1; found < 20; M += 2) {
    uint64_t inverse = 1;  // M × inverse ≡ 1 modulo 2^37, by Newton steps
    for (int i = 0; i < 6; ++i) inverse *= 2 - M * inverse;
    for (uint64_t gap : {uint64_t{1}, uint64_t{1} << 20, uint64_t{1} << 23}) {
      const uint64_t K = (0 - gap) * inverse & mask;  // K × M ≡ −gap
      if (K == 0 || K >= (uint64_t{1} << 32)) continue;
      const double P = std::ldexp(static_cast<double>(M), -shift);
      const int64_t exactFloor = static_cast<int64_t>((static_cast<unsigned __int128>(K) * M) >> shift);
      const int64_t expected = Extended(P, static_cast<uint32_t>(K));
      if (gap == 1) EXPECT_EQ(expected, exactFloor + 1) << "the case must reach the whole number";
      EXPECT_EQ(PeriodBoundaries(P)(static_cast<uint32_t>(K)), expected) << "M " << M << " K " << K;
      ++found;
    }
  }
}

}  // namespace
