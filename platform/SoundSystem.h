// The process-wide sound player and the wave output volume of device 0.
//
// One backend serves the whole process, as the operating system's player did:
// a null sound stops whatever the process plays, and the volume of device 0 is
// the gain of everything this process plays on it (never the system mixer).
// Programs install the ALSA backend at start-up; tests install a recording
// double. Until something is installed a silent null backend answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "MMSystem.h"

namespace platform {

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;

  // Plays a RIFF/WAVE image held in the caller's memory (SND_MEMORY), once or
  // looped (SND_LOOP), returning at once with SND_ASYNC or SND_LOOP and after
  // the image has played otherwise. The image is read in place, not copied:
  // the caller keeps it alive and unchanged until the sound ends or is
  // stopped. A null sound stops whatever plays; when that call returns, the
  // previous image is no longer read. A bad image is refused (false) and
  // anything playing is stopped.
  virtual bool PlaySound(const void* sound, const void* module, DWORD flags) = 0;

  virtual MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) = 0;
  virtual MMRESULT GetVolume(UINT device, DWORD* volume) = 0;
  // Takes effect at once on a sound that is playing.
  virtual MMRESULT SetVolume(UINT device, DWORD volume) = 0;
};

// The backend in use; never null.
SoundSystem& Sound();
// Installs a backend for the whole process and returns the previous one
// (null when the built-in null backend was in use). Passing null restores
// the null backend.
std::unique_ptr<SoundSystem> InstallSound(std::unique_ptr<SoundSystem> backend);

}  // namespace platform

// The calls in the shape the component code uses them.
bool PlaySoundA(const void* sound, const void* module, DWORD flags);
MMRESULT waveOutGetDevCapsA(UINT device, WAVEOUTCAPSA* caps, UINT size);
MMRESULT waveOutGetVolume(UINT device, DWORD* volume);
MMRESULT waveOutSetVolume(UINT device, DWORD volume);
