#include "SoundSystem.h"

#include <mutex>

namespace platform {
namespace {

// Answers like a machine without a sound device.
class NullSound final : public SoundSystem {
 public:
  bool PlaySound(const void*, const void*, DWORD) override { return false; }
  MMRESULT GetDevCaps(UINT, WAVEOUTCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT GetVolume(UINT, DWORD*) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT SetVolume(UINT, DWORD) override { return MMSYSERR_BADDEVICEID; }
};

NullSound nullSound;
std::mutex installLock;
std::unique_ptr<SoundSystem> installed;
SoundSystem* current = &nullSound;

}  // namespace

SoundSystem& Sound() { return *current; }

std::unique_ptr<SoundSystem> InstallSound(std::unique_ptr<SoundSystem> backend) {
  std::lock_guard<std::mutex> lock(installLock);
  std::unique_ptr<SoundSystem> previous = std::move(installed);
  installed = std::move(backend);
  current = installed ? installed.get() : &nullSound;
  return previous;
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
