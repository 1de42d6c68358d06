// The sound player and device-0 volume on ALSA's "default" device, which
// reaches PulseAudio, PipeWire or the bare card alike.
//
// One worker thread owns the PCM. Every image is played as stereo S16_LE at
// its own rate (ALSA resamples where the device cannot), so the left and
// right gains of the volume word apply to mono and 8-bit images too.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "AlsaApi.h"
#include "SoundSystem.h"

namespace platform {

struct AlsaSoundOptions {
  const char* device = "default";
  unsigned latencyUs = 50000;  // the most output ALSA may hold buffered
  // After a suspend: how often to try snd_pcm_resume, and how long to wait
  // between tries, before falling back to snd_pcm_prepare. A stop cuts the
  // wait short.
  int resumeAttempts = 20;
  std::chrono::milliseconds resumeWait{50};
};

// What the backend has seen, for logs and tests.
struct AlsaSoundStatus {
  uint64_t underruns = 0;     // -EPIPE recovered
  uint64_t suspends = 0;      // -ESTRPIPE handled
  uint64_t deviceLosses = 0;  // unrecoverable errors that closed the PCM
  uint64_t openAttempts = 0;  // calls of snd_pcm_open
  // The open PCM's set-up as the device made it (snd_pcm_get_params); 0 when
  // none is open. Writes are one period each.
  unsigned rate = 0;
  unsigned long bufferFrames = 0;
  unsigned long periodFrames = 0;
};

class AlsaSound final : public SoundSystem {
 public:
  // Names this process's stream after `programName` for the sound server and
  // routes alsa-lib's error lines to the log. Opens nothing until the first
  // sound. Call it at start-up, before other threads exist: it may setenv().
  explicit AlsaSound(const char* programName, const AlsaApi& api = RealAlsaApi(),
                     AlsaSoundOptions options = {});
  ~AlsaSound() override;
  AlsaSound(const AlsaSound&) = delete;
  AlsaSound& operator=(const AlsaSound&) = delete;

  bool PlaySound(const void* sound, const void* module, DWORD flags) override;
  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override;
  MMRESULT GetVolume(UINT device, DWORD* volume) override;
  MMRESULT SetVolume(UINT device, DWORD volume) override;

  AlsaSoundStatus Status() const;

 private:
  class Engine;
  std::unique_ptr<Engine> engine_;
};

// The backend the programs install at start-up:
//   platform::InstallSound(platform::MakeAlsaSound("Pelorin2"));
std::unique_ptr<SoundSystem> MakeAlsaSound(const char* programName);

}  // namespace platform
