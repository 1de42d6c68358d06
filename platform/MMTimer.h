// The multimedia timer and Sleep: periodic or one-shot callbacks by
// identifier, each timer's callback on a thread of its own, and a pause of the
// calling thread. Programs install the steady-clock backend (SteadyTimers.h);
// tests install a double with a clock they move by hand. Until something is
// installed a null backend refuses every timer and Sleep returns at once.
#pragma once
#include <memory>

#include "MMSystem.h"
#include "WaveOut.h"  // DWORD_PTR

// uMsg is 0; dw1 and dw2 are reserved (0).
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1,
                                DWORD_PTR dw2);

// fuEvent of timeSetEvent.
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;

constexpr MMRESULT TIMERR_NOERROR = 0;

namespace platform {

class TimerService {
 public:
  virtual ~TimerService() = default;
  // Starts a timer whose first call comes `delay` ms from now (and every
  // `delay` ms after with TIME_PERIODIC). `resolution` is a hint. Returns the
  // timer's identifier, never 0; 0 when the timer cannot be set (no callback,
  // a delay of 0, flags other than the above).
  virtual UINT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                        UINT flags) = 0;
  // Stops a timer: once it returns no new call of the timer starts, and one
  // under way on the timer's thread has ended (unless the kill comes from that
  // call itself). MMSYSERR_INVALPARAM for an identifier that is not running.
  virtual MMRESULT KillEvent(UINT timerId) = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
};

// The backend in use; never null.
TimerService& Timers();
// Installs a backend for the whole process and returns the previous one
// (null for the built-in null backend). Passing null restores the null one.
std::unique_ptr<TimerService> InstallTimers(std::unique_ptr<TimerService> backend);

}  // namespace platform

UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
void Sleep(DWORD milliseconds);
