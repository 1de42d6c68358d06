// How fast a sound device really plays, against the system clock.
//
// A card's crystal runs a little off the system's (10-100 ppm is common, a
// USB headset more), and a sound server hands out room in bursts of a period
// or two. Fed at each wake with the frames the device has taken so far, this
// follows the device with a second-order delay-locked loop, as JACK and
// PipeWire do (after Fons Adriaensen, "Using a DLL to filter time"): it gives
// a smooth position and the device's own rate, with no lag for a device that
// runs steadily fast or slow.
//
// Two things are not a rate and are kept out of it: a device that takes
// nothing for a while (a stall, a server's slow start) is followed at once,
// and so is the moment it takes again; a device that takes much more than
// its rate at once (a server filling its own buffer) moves the estimate only
// as fast as the loop allows, so a burst that is buffering rather than
// playing does not turn into a correction.
#pragma once
#include <chrono>
#include <cstdint>

namespace platform {

class DeviceClock {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    double nominalRate = 44100;  // frames per second the device is set to
    double bandwidthHz = 0.1;    // of the loop: how fast it follows a change of rate
    // Deviations from the estimate beyond these count as a stall (behind) or
    // a burst (ahead) rather than as the rate; a device's normal unevenness
    // (a period or two at a time) must stay within them.
    double stallFrames = 2205;
    double burstFrames = 2205;
  };

  explicit DeviceClock(const Options& options);

  // A new stream that has taken `frames` by `now`. The rate learned so far is
  // kept: it is the device's, not the stream's.
  void Restart(Clock::time_point now, int64_t frames = 0);
  // What the device has taken in all by `now` (written less what it still holds).
  void Feed(Clock::time_point now, int64_t frames);

  // Frames per second of system time.
  double Rate() const { return rate_; }
  bool Stalled() const { return stalled_; }
  // The frames the device will have taken by `t`, and when it will have
  // taken `frames`; while it is stalled, as if it took again from the last
  // feed (so ask right after one).
  double FramesAt(Clock::time_point t) const;
  Clock::time_point TimeOf(double frames) const;

 private:
  Options options_;
  double rate_;
  double steadyRate_;  // the rate when the device last followed it closely
  Clock::time_point at_;      // of the estimate below
  double frames_ = 0;         // estimated frames taken at at_
  double lastFed_ = 0;
  bool stalled_ = false;
};

}  // namespace platform
