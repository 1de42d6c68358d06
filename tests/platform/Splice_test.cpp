// Where a stream jumps: for a periodic tone a whole number of periods, the one
// nearest the jump asked for; for other sound the least different place,
// which is far less different than the place asked for.
#include "Splice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int64_t kWindow = 64;

// A sound as a function of its frame index, and what a jump of `wanted` within
// `radius` from position 10000 picks.
template <class Sound>
int64_t Pick(Sound sound, unsigned channels, int64_t wanted, int64_t radius) {
  std::vector<int32_t> played, around;
  const int64_t at = 10000;
  for (int64_t n = at - kWindow; n < at; ++n)
    for (unsigned c = 0; c < channels; ++c) played.push_back(sound(n, c));
  const int64_t lowest = wanted - radius, highest = wanted + radius;
  for (int64_t n = at + lowest - kWindow; n < at + highest; ++n)
    for (unsigned c = 0; c < channels; ++c) around.push_back(sound(n, c));
  return BestSplice(played, around, channels, lowest, highest, wanted).offset;
}

double Mismatch(double (*sound)(int64_t), int64_t d) {
  double sum = 0;
  for (int64_t n = 10000 - kWindow; n < 10000; ++n) sum += std::pow(sound(n) - sound(n + d), 2);
  return sum;
}

struct PeriodicRow {
  const char* name;
  int64_t period, wanted, radius, expected;
};
void PrintTo(const PeriodicRow& row, std::ostream* os) { *os << row.name; }

class PeriodicSpliceTest : public ::testing::TestWithParam<PeriodicRow> {};

TEST_P(PeriodicSpliceTest, JumpsByWholePeriodsNearestTheJumpAskedFor) {
  const PeriodicRow& row = GetParam();
  // A table of one period, as Tirvel's ramp: rising, and cut to whole steps.
  auto tone = [&](int64_t n, unsigned) {
    const int64_t i = ((n % row.period) + row.period) % row.period;
    return int32_t((i - row.period) * 8192 / row.period);
  };
  EXPECT_EQ(Pick(tone, 1, row.wanted, row.radius), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, PeriodicSpliceTest,
    ::testing::Values(PeriodicRow{"Forward", 44, 900, 441, 880}, PeriodicRow{"Back", 44, -900, 441, -880},
                      PeriodicRow{"NearestOfTheMatches", 44, 903, 441, 924},
                      PeriodicRow{"WithinLessThanAPeriod", 44, 30, 22, 44},
                      PeriodicRow{"TwoFramePeriod", 2, 301, 100, 300},
                      PeriodicRow{"OneKilohertzAt44100", 44, 31531, 441, 31548},
                      PeriodicRow{"AFiftiethOfASecond", 882, 1000, 441, 882}),
    [](const auto& info) { return std::string(info.param.name); });

// Stereo: the channels are compared together, so a place where only one
// matches is not taken.
TEST(Splice, ComparesEveryChannel) {
  auto sound = [](int64_t n, unsigned c) {
    return c == 0 ? int32_t(n % 40 * 100) : int32_t(n % 60 * 100);  // together every 120 frames
  };
  EXPECT_EQ(Pick(sound, 2, 100, 50), 120);
  EXPECT_EQ(Pick(sound, 1, 100, 50), 80);
}

// A sound that is not periodic in whole frames: the place picked matches far
// better than the one asked for.
TEST(Splice, OtherSoundJumpsWhereItMatchesBest) {
  auto sound = [](int64_t n) { return 8000 * std::sin(2 * std::numbers::pi * double(n) / 97.3) + 3000 * std::sin(n / 13.1); };
  const int64_t d = Pick([&](int64_t n, unsigned) { return int32_t(sound(n)); }, 1, 500, 200);
  EXPECT_GE(d, 300);
  EXPECT_LE(d, 700);
  EXPECT_LT(Mismatch(sound, d), 0.1 * Mismatch(sound, 500));
}

// A cross-fade goes from the one sound to the other smoothly, in either width.
TEST(Splice, CrossFadeGoesFromTheOldSoundToTheNew) {
  std::vector<int16_t> from(10, 1000), into(10, -1000);
  CrossFade(reinterpret_cast<const char*>(from.data()), reinterpret_cast<char*>(into.data()), 10, 16, 1);
  EXPECT_GT(into.front(), 950);
  EXPECT_LT(into.back(), -950);
  EXPECT_NEAR(into[4] + into[5], 0, 1);
  for (size_t i = 1; i < into.size(); ++i) EXPECT_LT(into[i], into[i - 1]);
  std::vector<uint8_t> from8(4, 228), into8(4, 28);  // +100 and -100 about 128
  CrossFade(reinterpret_cast<const char*>(from8.data()), reinterpret_cast<char*>(into8.data()), 4, 8, 1);
  EXPECT_GT(into8.front(), 200);
  EXPECT_LT(into8.back(), 56);
}

TEST(Splice, SamplesOfBothWidths) {
  const char frames16[] = {'\x00', '\x80', '\xFF', '\x7F', '\x01', '\x00', '\xFF', '\xFF'};
  std::vector<int32_t> out;
  SamplesOf(frames16, 2, 16, 2, out);
  EXPECT_EQ(out, (std::vector<int32_t>{-32768, 32767, 1, -1}));
  const char frames8[] = {'\x00', '\x80', '\xFF'};
  SamplesOf(frames8, 3, 8, 1, out);
  EXPECT_EQ(out, (std::vector<int32_t>{-128, 0, 127}));
}

}  // namespace
}  // namespace platform
