#include "DeviceClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

double Seconds(DeviceClock::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// No real device is this far off; beyond it the measurements are not of a rate.
constexpr double kMostOff = 0.1;

}  // namespace

DeviceClock::DeviceClock(const Options& options)
    : options_(options), rate_(options.nominalRate), steadyRate_(options.nominalRate) {}

void DeviceClock::Restart(Clock::time_point now, int64_t frames) {
  at_ = now;
  frames_ = lastFed_ = double(frames);
  stalled_ = false;
}

void DeviceClock::Feed(Clock::time_point now, int64_t frames) {
  const double fed = double(frames);
  const double dt = Seconds(now - at_);
  if (dt <= 0) return;
  if (stalled_) {
    // Followed as it stands until it takes again, and from there on.
    stalled_ = fed <= lastFed_;
    at_ = now;
    frames_ = fed;
    lastFed_ = fed;
    return;
  }
  lastFed_ = fed;
  const double predicted = frames_ + rate_ * dt;
  const double error = fed - predicted;
  if (error < -options_.stallFrames) {
    // What the loop took for a slower rate on the way here was the stall.
    stalled_ = true;
    rate_ = steadyRate_;
    at_ = now;
    frames_ = fed;
    return;
  }
  if (std::abs(error) <= options_.stallFrames / 2) steadyRate_ = rate_;
  // Critically damped (zeta = 1/sqrt 2) for the time since the last feed;
  // a long gap between feeds is taken as a single loop step. The rate takes
  // a deviation of no more than half a burst.
  const double w = std::min(2 * std::numbers::pi * options_.bandwidthHz * dt, 0.5);
  const double e = std::min(error, options_.burstFrames);
  at_ = now;
  frames_ = predicted + std::numbers::sqrt2 * w * e;
  rate_ += w * w / dt * std::clamp(error, -options_.burstFrames / 2, options_.burstFrames / 2);
  rate_ = std::clamp(rate_, options_.nominalRate * (1 - kMostOff), options_.nominalRate * (1 + kMostOff));
}

double DeviceClock::FramesAt(Clock::time_point t) const {
  const double dt = Seconds(t - at_);
  return frames_ + rate_ * (stalled_ ? std::max(0.0, dt) : dt);
}

DeviceClock::Clock::time_point DeviceClock::TimeOf(double frames) const {
  return at_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((frames - frames_) / rate_));
}

}  // namespace platform
