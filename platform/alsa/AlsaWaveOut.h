// Wave output streaming on ALSA. Device 0 is the PCM named at construction
// ("default" in the programs).
//
// Each open device reads its queued headers on the system clock, as a sound
// card on that clock would read its buffer: from the moment a header is
// written to an idle device, the frame handed to ALSA is the one such a card
// would be playing by the time the real device plays it. So a writer that
// keeps its time by the system clock (a refill timer) always finds the device
// where it expects it. The real device is paced by its own clock, which runs
// a little off the system's, and it may start slowly, stall or run dry: a
// delay-locked loop follows how fast it really plays (DeviceClock.h), and
// where the two part by more than `spliceAt`, the read position moves back
// into step where the sound matches itself (Splice.h): by whole periods for
// a periodic tone, so that the move is never heard. Header memory is read at
// most `latencyUs` plus the tolerance ahead of the clock, and never behind it
// by more than the tolerance. A device that takes everything at once (a
// file, the null device) is fed on the clock alone.
//
// A device thread owns the PCM. No call waits for it or for the sound server:
// a reset hands the headers back at once (every WOM_DONE of it delivered
// before it returns, none of the device thread's after) and the thread drops
// what ALSA holds later; a close waits a little for the thread and otherwise
// leaves it to end by itself. Messages to the callback never overlap. The
// start-up calls (count, capabilities, open) wait for the server a bounded
// time, on a thread of their own; without one they fail at once. A device
// that goes away keeps its clock (headers come back done on time) and is
// reopened in the background.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "AlsaApi.h"
#include "WaveOut.h"

namespace platform {

struct AlsaWaveOutOptions {
  // The most sound ALSA may hold buffered.
  unsigned latencyUs = 100000;
  // The device thread wakes when this many periods have room.
  unsigned periodsPerWake = 2;
  // How far behind the clock header memory may be read; at least two periods.
  std::chrono::milliseconds tolerance{40};
  // The read position is moved back into step with the device once it is
  // this far off, to the best-matching place within `spliceSearch` of there
  // (less than `spliceAt`, so that a move always goes the right way; a tone
  // of up to twice its period is matched exactly).
  std::chrono::milliseconds spliceAt{20};
  std::chrono::milliseconds spliceSearch{10};
  // A lost device is reopened at most this often while headers are queued.
  std::chrono::milliseconds reopenEvery{1000};
  // How long a close waits for the device thread before leaving it behind.
  std::chrono::milliseconds closeWait{300};
  // How long the start-up calls wait for a device that does not answer.
  std::chrono::milliseconds startUpWait{5000};
};

std::unique_ptr<WaveOutDevice> MakeAlsaWaveOut(std::string pcmName = "default",
                                               const AlsaApi& api = RealAlsaApi(),
                                               AlsaWaveOutOptions options = {});

}  // namespace platform
