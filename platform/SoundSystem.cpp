/*
 * Passes the wave and sound calls on to the backend held in one process-wide slot, which starts
 * out with a null backend that refuses each request.
 */
#include "SoundSystem.h"

#include "Backend.h"

namespace platform {
namespace {

// Answers like a machine without a sound device.
class NullSound final : public SoundSystem {
 public:
  bool PlaySound(const void*, const void*, DWORD) override { return false; }
  MMRESULT GetDevCaps(UINT, WAVEOUTCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  // The volume is left unwritten here, as is the record in GetDevCaps, so a caller has to test the
  // result before reading either.
  MMRESULT GetVolume(UINT, DWORD*) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT SetVolume(UINT, DWORD) override { return MMSYSERR_BADDEVICEID; }
};

NullSound nullSound;
// Constant initialisation lets other static initialisers install or use a backend.
constinit BackendSlot<SoundSystem> slot(nullSound);

}  // namespace

SoundSystem& Sound() { return slot.Current(); }

std::unique_ptr<SoundSystem> InstallSound(std::unique_ptr<SoundSystem> backend) {
  return slot.Install(std::move(backend));
}

}  // namespace platform

bool PlaySoundA(const void* sound, const void* module, DWORD flags) {
  return platform::Sound().PlaySound(sound, module, flags);
}
MMRESULT waveOutGetDevCapsA(UINT device, WAVEOUTCAPSA* caps, UINT size) {
  return platform::Sound().GetDevCaps(device, caps, size);
}
MMRESULT waveOutGetVolume(UINT device, DWORD* volume) {
  return platform::Sound().GetVolume(device, volume);
}
MMRESULT waveOutSetVolume(UINT device, DWORD volume) {
  return platform::Sound().SetVolume(device, volume);
}
