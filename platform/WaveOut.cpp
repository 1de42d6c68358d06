/*
 * Routes the process's wave output calls to one replaceable backend. The free functions at the end
 * look up the current backend on each call and pass their arguments and its result code through
 * unchanged. The slot they share starts at a null device, so callers get ordinary error codes
 * before a backend is installed.
 */
#include "WaveOut.h"

#include "Backend.h"

namespace platform {
namespace {

// Answers like a machine without an output device.
class NullWaveOut final : public WaveOutDevice {
 public:
  UINT GetNumDevs() override { return 0; }
  MMRESULT GetDevCaps(UINT, WAVEOUTCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT Open(HWAVEOUT*, UINT, const WAVEFORMATEX*, DWORD_PTR, DWORD_PTR, DWORD) override {
    return MMSYSERR_BADDEVICEID;
  }
  // Open never yields a handle here, so whatever handle reaches this or the calls below cannot be
  // valid.
  MMRESULT PrepareHeader(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT UnprepareHeader(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Write(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Reset(HWAVEOUT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Close(HWAVEOUT) override { return MMSYSERR_INVALHANDLE; }
};

NullWaveOut nullWaveOut;
// With constinit the slot needs no start-up code, so WaveOut() can be called even from another
// file's static initialiser.
constinit BackendSlot<WaveOutDevice> slot(nullWaveOut);

}  // namespace

WaveOutDevice& WaveOut() { return slot.Current(); }

// Ownership passes in and the previous backend's passes out; dropping the result destroys that
// backend. Handles it opened are not carried over: later calls with them would reach the new
// backend, so close devices before switching.
std::unique_ptr<WaveOutDevice> InstallWaveOut(std::unique_ptr<WaveOutDevice> backend) {
  return slot.Install(std::move(backend));
}

}  // namespace platform

UINT waveOutGetNumDevs() { return platform::WaveOut().GetNumDevs(); }
MMRESULT waveOutGetStreamDevCapsA(UINT device, WAVEOUTCAPSA* caps, UINT size) {
  return platform::WaveOut().GetDevCaps(device, caps, size);
}
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  return platform::WaveOut().Open(device, deviceId, format, callback, instance, flags);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  return platform::WaveOut().PrepareHeader(device, header, size);
}
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  return platform::WaveOut().UnprepareHeader(device, header, size);
}
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  return platform::WaveOut().Write(device, header, size);
}
MMRESULT waveOutReset(HWAVEOUT device) { return platform::WaveOut().Reset(device); }
MMRESULT waveOutClose(HWAVEOUT device) { return platform::WaveOut().Close(device); }
