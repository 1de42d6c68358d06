// One playback PCM as the sound backends use it: opened, written, paused and
// recovered by a single thread of its owner (its device thread), and never
// blocking that thread on a write.
//
// Why a running stream is kept, and replaced rather than re-prepared: on the
// pulse plugin, snd_pcm_prepare() disconnects the stream and connects a new
// one, and for that moment the server's sink has no stream at all. A sink
// that nobody asks for low latency (a null sink recorded at its default
// latency, a Bluetooth sink) then goes back to sleeping for its longest
// latency, and the new stream waits for it: up to two seconds of silence.
// Measured on a PulseAudio null sink recorded at its default latency, a
// restart cost 1.94 s by drop and prepare and 1.94 s by close and open, but
// 5 ms when the new PCM was opened before the old one was closed, 6 ms on the
// same running stream, and 5 ms after the old stream had stood paused (corked)
// for 1.5 s. So: a restart goes on writing into the running stream; a pause
// corks it (snd_pcm_drop); and a stream that must start again is replaced by
// a new one opened while the old one still stands.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "AlsaApi.h"

namespace platform {

struct PcmFormat {
  snd_pcm_format_t sample = SND_PCM_FORMAT_S16_LE;
  unsigned channels = 2;
  unsigned rate = 0;
  unsigned latencyUs = 50000;  // the most sound ALSA may hold buffered
  // How much room the device asks for before it counts as writable
  // (avail_min), in periods: 1 for every period, 2 for every second one, and
  // so on (never more than the buffer). Above 1, Wait() sleeps by time only:
  // the pulse plugin wakes a poll for every period of room whatever
  // avail_min says, and a poll on it would spin.
  unsigned periodsPerWake = 1;
  bool operator==(const PcmFormat&) const = default;
};

// What an output has seen, readable from any thread.
struct AlsaOutputCounts {
  std::atomic<uint64_t> underruns{0};     // -EPIPE recovered
  std::atomic<uint64_t> suspends{0};      // -ESTRPIPE handled
  std::atomic<uint64_t> losses{0};        // unrecoverable errors that closed the PCM
  std::atomic<uint64_t> opens{0};         // calls of snd_pcm_open
  std::atomic<uint64_t> replacements{0};  // streams replaced by a new one
};

class AlsaOutput {
 public:
  AlsaOutput(const AlsaApi& api, std::string device);
  ~AlsaOutput();
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  // Makes the output ready to take frames of `format`: opens the PCM, or, when
  // it is paused or set up for another format, brings it back as the comment
  // at the top says. 0, or the error of the open that failed (the output is
  // then closed).
  int Start(const PcmFormat& format);
  // Stops at once and drops what is buffered. The PCM stays open, so that a
  // sound server sees the stream corked; devices that are not a server's are
  // closed instead, leaving the card to others.
  void Pause();
  void Close();

  bool IsOpen() const { return pcm_ != nullptr; }
  // Whether the open PCM is of a kind that takes whatever it is given at once
  // and plays nothing in real time (the null plugin, a file); false when none
  // is open.
  bool UnpacedByKind() const {
    if (!pcm_) return false;
    const snd_pcm_type_t type = api_.pcmType(pcm_);
    return type == SND_PCM_TYPE_NULL || type == SND_PCM_TYPE_FILE;
  }
  bool Paused() const { return paused_; }
  const PcmFormat& Format() const { return format_; }
  snd_pcm_uframes_t BufferFrames() const { return buffer_; }
  snd_pcm_uframes_t PeriodFrames() const { return period_; }

  // Frames that can be written now, or a negative error for Recover().
  snd_pcm_sframes_t Avail();
  // Frames in ALSA's buffer not yet played, as of the last Avail().
  snd_pcm_uframes_t Queued() const { return queued_; }
  // Writes at most `count` frames without waiting: the number written, or a
  // negative error for Recover().
  snd_pcm_sframes_t Write(const void* frames, snd_pcm_uframes_t count);
  // What the device reports still to be heard, in frames; false when it
  // cannot say.
  bool Delay(snd_pcm_sframes_t* frames);
  // Sleeps until there is room for a wake's worth of frames (unless
  // `forRoom` is false), `wakeFd` becomes readable, or `timeout` has passed.
  void Wait(int wakeFd, std::chrono::milliseconds timeout, bool forRoom = true);

  // After an error from Avail() or Write(): 0 when writing can go on (an
  // underrun or a suspend was dealt with, or the device is only busy), else
  // the error, and the device is lost and closed.
  int Recover(int err);

  const AlsaOutputCounts& Counts() const { return counts_; }
  // The last error's text for the owner's log line.
  static std::string Describe(int err);

 private:
  snd_pcm_t* OpenConfigured(const PcmFormat& format, int* err);
  // The pulse plugin and its kind (PipeWire's, JACK's): sound servers.
  bool ServerStream() const;
  int Replace();
  int Prepare();

  const AlsaApi& api_;
  const std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  PcmFormat format_;
  snd_pcm_uframes_t buffer_ = 0;
  snd_pcm_uframes_t period_ = 0;
  snd_pcm_uframes_t queued_ = 0;
  bool paused_ = false;
  int resumeTries_ = 0;
  std::vector<pollfd> pollFds_;
  AlsaOutputCounts counts_;
};

}  // namespace platform
