// The sound player and device-0 volume on ALSA's "default" device, which
// reaches PulseAudio, PipeWire or the bare card alike.
//
// One worker thread owns the PCM and keeps one stream running while sounds
// come and go: a stop and the next play meet in the running stream without a
// gap, and the stream is paused (a sound server sees it corked) once nothing
// has sounded for a short while. The caller never waits for the worker, the
// device or the server: a play hands the image over and a stop takes it
// back, each under a lock that the worker holds only while it copies a few
// milliseconds of sound out of the image, and never while it calls the device.
//
// The device paces the worker: it writes what the device has room for, so a
// card whose clock runs fast or slow against the system's is neither starved
// nor overfilled. Only a device that takes everything at once (a file, the
// null device) is fed by the system clock instead.
//
// Every image is played as stereo S16_LE at its own rate (ALSA resamples
// where the device cannot), so the left and right gains of the volume word
// apply to mono and 8-bit images too.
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
  // After the last sound has ended or been stopped, the stream runs on in
  // silence this long, so that the next sound follows without reopening,
  // and is then paused.
  std::chrono::milliseconds idleBeforePause{300};
  // A synchronous sound whose playing stops making progress this long is
  // given up, so that its caller cannot hang on a stalled device.
  std::chrono::milliseconds playOutStall{5000};
  // How long the destructor waits for the worker before leaving it behind
  // (a server that does not answer can hold it for as long as it sleeps);
  // the destructor returns within 300 ms.
  std::chrono::milliseconds shutdownWait{250};
};

// What the backend has seen, for logs and tests.
struct AlsaSoundStatus {
  uint64_t underruns = 0;     // -EPIPE recovered
  uint64_t suspends = 0;      // -ESTRPIPE handled
  uint64_t deviceLosses = 0;  // unrecoverable errors that closed the PCM
  uint64_t openAttempts = 0;  // calls of snd_pcm_open
  uint64_t replacements = 0;  // streams replaced by a new one
  bool running = false;       // a stream is open and not paused
  // The open PCM's set-up as the device made it (snd_pcm_get_params); 0 when
  // none is open.
  unsigned rate = 0;
  unsigned long bufferFrames = 0;
  unsigned long periodFrames = 0;
};

class AlsaSound final : public SoundSystem {
 public:
  // Routes alsa-lib's error lines to the log. Opens nothing until the first
  // sound. Without a worker thread (the system refused one) every sound is
  // refused and nothing plays.
  explicit AlsaSound(const AlsaApi& api = RealAlsaApi(), AlsaSoundOptions options = {});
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
  std::shared_ptr<Engine> engine_;
};

// The backend the programs install at start-up, with the streams named after
// the program for the sound server:
//   platform::InstallSound(platform::MakeAlsaSound("Pelorin2", "org.pelorin.Pelorin2"));
// Call it while this is the only thread: naming may setenv().
std::unique_ptr<SoundSystem> MakeAlsaSound(const char* programName, const char* iconName);

}  // namespace platform
