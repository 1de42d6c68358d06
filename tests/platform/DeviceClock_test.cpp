// The device clock on made-up devices: fed as a sound thread feeds it, at
// each wake, with what a device of a given rate, unevenness and stalls has
// taken, it must learn the device's rate and say where it is, and keep a
// stall or a burst out of the rate.
#include "DeviceClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace platform {
namespace {

using Clock = DeviceClock::Clock;

constexpr double kRate = 44100;
constexpr double kFeed = 0.025;  // a wake every 25 ms

Clock::time_point At(double seconds) {
  return Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

DeviceClock MakeClock() {
  DeviceClock::Options options;
  options.nominalRate = kRate;
  DeviceClock clock(options);
  clock.Restart(At(0));
  return clock;
}

struct Device {
  double ratio = 1.0;                   // its rate against the nominal one
  int64_t chunk = 1;                    // it takes room this many frames at a time
  double stallFrom = -1, stallFor = 0;  // seconds

  double Playing(double t) const {
    if (stallFrom >= 0 && t > stallFrom) t -= std::min(t - stallFrom, stallFor);
    return t * kRate * ratio;
  }
  // What it reports taken by `t`.
  int64_t Taken(double t) const { return int64_t(Playing(t)) / chunk * chunk; }
};

struct Row {
  const char* name;
  Device device;
  double rateError;  // once settled, the rate stays within this fraction
  double framesOff;  // and the position within this many frames, besides the chunk
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class DeviceClockTest : public ::testing::TestWithParam<Row> {};

// Settled (after 12 s; a stall at 8 s included), the rate is the device's
// and the position where it plays: behind it by no more than the chunk it has
// not yet reported, give or take the loop's own unevenness.
TEST_P(DeviceClockTest, LearnsTheRateAndFollowsThePosition) {
  const Device& device = GetParam().device;
  DeviceClock clock = MakeClock();
  double worstRate = 0, lowest = 1e9, highest = -1e9;
  for (double t = kFeed; t <= 30 + 1e-9; t += kFeed) {
    clock.Feed(At(t), device.Taken(t));
    if (t < 12) continue;
    worstRate = std::max(worstRate, std::abs(clock.Rate() / (kRate * device.ratio) - 1));
    const double off = clock.FramesAt(At(t + 0.1)) - device.Playing(t + 0.1);
    lowest = std::min(lowest, off);
    highest = std::max(highest, off);
  }
  EXPECT_LE(worstRate, GetParam().rateError);
  EXPECT_GE(lowest, -double(device.chunk) - GetParam().framesOff);
  EXPECT_LE(highest, GetParam().framesOff);
  EXPECT_FALSE(clock.Stalled());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceClockTest,
    ::testing::Values(Row{"OnTheClock", {}, 0.00001, 5},
                      Row{"TenPpmFast", {1.00001}, 0.000002, 5},
                      Row{"OnePercentFast", {1.01}, 0.0001, 20},
                      Row{"TwoPercentSlow", {0.98}, 0.0001, 20},
                      // A sound server hands out room a period or two at a
                      // time; against the wakes that beats slowly, and the
                      // rate follows the beat a little, the position hardly.
                      Row{"UnevenOnePercentFast", {1.01, 1102}, 0.006, 300},
                      Row{"UnevenTwoPercentSlow", {0.98, 2205}, 0.006, 300},
                      Row{"StalledAFifthOfASecond", {1.01, 1, 8, 0.2}, 0.0001, 20},
                      Row{"StalledTwoSeconds", {0.99, 1102, 8, 2}, 0.006, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// A stall is known as one at once and left at once; the rate does not take
// it, and a new stream starts from its own position with the rate learned.
TEST(DeviceClockStall, IsFollowedAtOnceAndARestartKeepsTheRate) {
  DeviceClock clock = MakeClock();
  double t = 0;
  for (; t < 20; t += kFeed) clock.Feed(At(t), int64_t(t * kRate * 1.02));
  const int64_t held = int64_t(t * kRate * 1.02);
  int feeds = 0;
  for (double stall = 0; stall < 0.5; stall += kFeed) {
    clock.Feed(At(t += kFeed), held);
    if (++feeds == 3) EXPECT_TRUE(clock.Stalled()) << "not known within three wakes";
  }
  EXPECT_TRUE(clock.Stalled());
  EXPECT_NEAR(clock.FramesAt(At(t)), double(held), 1);
  EXPECT_NEAR(clock.Rate(), kRate * 1.02, kRate * 0.0001) << "the stall came into the rate";
  // It takes again from the last feed on.
  EXPECT_NEAR(std::chrono::duration<double>(clock.TimeOf(double(held) + 0.1 * kRate * 1.02) - At(t)).count(), 0.1, 0.001);
  clock.Feed(At(t += kFeed), held + 1102);
  EXPECT_FALSE(clock.Stalled());
  EXPECT_NEAR(clock.FramesAt(At(t)), double(held + 1102), 1);

  clock.Restart(At(t), 0);
  EXPECT_NEAR(clock.FramesAt(At(t + 1)), kRate * 1.02, kRate * 0.0001);
}

// A device that takes a tenth of a second beyond its rate at once (a server
// filling a buffer of its own) is not taken at its word: the position moves
// toward it only as fast as the loop goes, and the rate hardly at all.
TEST(DeviceClockBurst, MovesThePositionOnlyGradually) {
  DeviceClock clock = MakeClock();
  double t = 0;
  for (; t < 10; t += kFeed) clock.Feed(At(t), int64_t(t * kRate));
  const double before = clock.FramesAt(At(t + 0.1));
  for (double after = 0; after < 0.1; after += kFeed) clock.Feed(At(t += kFeed), int64_t(t * kRate) + 4410);
  EXPECT_LT(clock.FramesAt(At(t)) - before, 0.5 * 4410);
  EXPECT_NEAR(clock.Rate(), kRate, kRate * 0.01);
}

}  // namespace
}  // namespace platform
