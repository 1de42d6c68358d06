/*
 * Forwards the C-style timer calls to the TimerService installed in one process-wide slot, which
 * starts out with a null service.
 */
#include "MMTimer.h"

#include "Backend.h"

namespace platform {
namespace {

class NullTimers final : public TimerService {
 public:
  UINT SetEvent(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT) override { return 0; }
  // SetEvent hands out no identifier, so there is none that could be running.
  MMRESULT KillEvent(UINT) override { return MMSYSERR_INVALPARAM; }
  void Sleep(DWORD) override {}
};

NullTimers nullTimers;
// Constant initialisation readies the slot before any dynamic initialiser runs.
constinit BackendSlot<TimerService> slot(nullTimers);

}  // namespace

TimerService& Timers() { return slot.Current(); }

std::unique_ptr<TimerService> InstallTimers(std::unique_ptr<TimerService> backend) {
  return slot.Install(std::move(backend));
}

}  // namespace platform

UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  return platform::Timers().SetEvent(delay, resolution, callback, user, flags);
}
MMRESULT timeKillEvent(UINT timerId) { return platform::Timers().KillEvent(timerId); }
void Sleep(DWORD milliseconds) { platform::Timers().Sleep(milliseconds); }
