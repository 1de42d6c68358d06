/*
 * Keeps one ALSA playback stream usable through starts, pauses, underruns and suspends. The owner
 * calls Start, then loops over Avail, Write and Wait, and hands a negative result to Recover,
 * which either lets the loop go on or closes the stream. Sound server streams are swapped through
 * Replace, while others are prepared again or reopened. The handle, the buffer sizes and the
 * queued count change together without a lock, so one thread must make these calls; the counts are
 * atomic for readers elsewhere.
 */
#include "AlsaOutput.h"

#include <poll.h>

#include <algorithm>
#include <thread>
#include <cerrno>
#include <vector>

#include "Log.h"

namespace platform {
namespace {

// A suspended device is asked to resume this many times, a wait apart,
// before it is prepared afresh.
constexpr int kResumeTries = 20;
constexpr std::chrono::milliseconds kResumeWait{50};

}  // namespace

AlsaOutput::AlsaOutput(const AlsaApi& api, std::string device)
    : api_(api), device_(std::move(device)) {}

AlsaOutput::~AlsaOutput() { Close(); }

std::string AlsaOutput::Describe(int err) { return snd_strerror(err); }

snd_pcm_t* AlsaOutput::OpenConfigured(const PcmFormat& format, int* err) {
  ++counts_.opens;
  snd_pcm_t* pcm = nullptr;
  *err = api_.pcmOpen(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (*err < 0) return nullptr;
  *err = api_.pcmSetParams(pcm, format.sample, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.rate, 1, format.latencyUs);
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (*err == 0) *err = api_.pcmGetParams(pcm, &buffer, &period);
  // A zero size would leave Avail with no room to report and the wake computation below with
  // nothing to scale.
  if (*err == 0 && (buffer == 0 || period == 0)) *err = -EINVAL;
  if (*err < 0) {
    api_.pcmClose(pcm);
    return nullptr;
  }
  period = std::min(period, buffer);
  // With a buffer of 2400 and a period of 600, periodsPerWake 3 gives 1800, while 5 would give
  // 3000 and is capped at 2400.
  const snd_pcm_uframes_t wake = std::min<snd_pcm_uframes_t>(buffer, period * std::max(1u, format.periodsPerWake));
  // Without it a wait wakes for every period: only the cost changes.
  if (wake != period) api_.pcmSetAvailMin(pcm, wake);
  buffer_ = buffer;
  period_ = period;
  return pcm;
}

bool AlsaOutput::ServerStream() const { return pcm_ && api_.pcmType(pcm_) == SND_PCM_TYPE_IOPLUG; }

int AlsaOutput::Start(const PcmFormat& format) {
  // A stream already running in this format is left alone, along with what it has queued.
  if (pcm_ && !paused_ && format == format_) return 0;
  if (pcm_ && (paused_ || !(format == format_))) {
    const bool sameFormat = format == format_;
    // Set before Replace, which opens the new stream from format_.
    format_ = format;
    if (ServerStream()) {
      const int err = Replace();
      if (err == 0) return 0;
    } else if (sameFormat && api_.pcmPrepare(pcm_) == 0) {
      paused_ = false;
      queued_ = 0;
      return 0;
    }
    Close();
  }
  int err = 0;
  pcm_ = OpenConfigured(format, &err);
  format_ = format;
  paused_ = false;
  queued_ = 0;
  resumeTries_ = 0;
  return pcm_ ? 0 : err;
}

// The new stream first, then the old one closed: the server never sees this
// program's output without a stream.
int AlsaOutput::Replace() {
  // On failure the old stream stays open and in pcm_, so the caller decides whether to prepare it
  // or close it.
  const snd_pcm_uframes_t oldBuffer = buffer_, oldPeriod = period_;
  int err = 0;
  snd_pcm_t* fresh = OpenConfigured(format_, &err);
  if (!fresh) {
    buffer_ = oldBuffer;
    period_ = oldPeriod;
    return err;
  }
  ++counts_.replacements;
  api_.pcmClose(pcm_);
  pcm_ = fresh;
  paused_ = false;
  queued_ = 0;
  resumeTries_ = 0;
  return 0;
}

// A device that is closed here does not count as paused afterwards; the next Start opens it from
// scratch.
void AlsaOutput::Pause() {
  if (!pcm_ || paused_) return;
  if (!ServerStream()) {
    Close();
    return;
  }
  api_.pcmDrop(pcm_);
  paused_ = true;
  queued_ = 0;
}

void AlsaOutput::Close() {
  if (!pcm_) return;
  api_.pcmClose(pcm_);
  pcm_ = nullptr;
  paused_ = false;
  buffer_ = period_ = queued_ = 0;
}

snd_pcm_sframes_t AlsaOutput::Avail() {
  if (!pcm_) return -EBADFD;
  const snd_pcm_sframes_t avail = api_.pcmAvailUpdate(pcm_);
  if (avail >= 0) {
    // After an underrun ALSA can report more room than the buffer holds. Unclamped, 2600 against a
    // buffer of 2400 would wrap the unsigned subtraction below; clamped, queued_ becomes 0.
    const snd_pcm_uframes_t room = std::min<snd_pcm_uframes_t>(snd_pcm_uframes_t(avail), buffer_);
    queued_ = buffer_ - room;
    return snd_pcm_sframes_t(room);
  }
  return avail;
}

snd_pcm_sframes_t AlsaOutput::Write(const void* frames, snd_pcm_uframes_t count) {
  if (!pcm_) return -EBADFD;
  const snd_pcm_sframes_t written = api_.pcmWritei(pcm_, frames, count);
  if (written > 0) {
    resumeTries_ = 0;
    queued_ = std::min(buffer_, queued_ + snd_pcm_uframes_t(written));
  }
  // A full buffer is not an error here: the caller sees 0 frames taken and can wait.
  return written == -EAGAIN ? 0 : written;
}

bool AlsaOutput::Delay(snd_pcm_sframes_t* frames) {
  return pcm_ && api_.pcmDelay(pcm_, frames) == 0;
}

void AlsaOutput::Wait(int wakeFd, std::chrono::milliseconds timeout, bool forRoom) {
  std::vector<pollfd>& fds = pollFds_;  // kept: this runs on every wake
  fds.clear();
  // Polling the PCM is left out when the caller wants no room or wakes less often than every
  // period; then only wakeFd or the timeout ends the sleep.
  if (pcm_ && forRoom && format_.periodsPerWake <= 1) {
    const int count = api_.pcmPollDescriptorsCount(pcm_);
    if (count > 0) {
      fds.resize(size_t(count));
      const int got = api_.pcmPollDescriptors(pcm_, fds.data(), unsigned(count));
      fds.resize(got > 0 ? size_t(got) : 0);
    }
  }
  if (wakeFd >= 0) fds.push_back({wakeFd, POLLIN, 0});
  // poll takes a negative timeout as endless, so an overdue one becomes 0 and returns at once.
  poll(fds.data(), fds.size(), int(std::max<long long>(0, timeout.count())));
}

int AlsaOutput::Prepare() {
  const int err = api_.pcmPrepare(pcm_);
  if (err == 0) queued_ = 0;
  return err;
}

int AlsaOutput::Recover(int err) {
  if (!pcm_) return err;
  switch (err) {
    case -EAGAIN:
    case -EINTR:
      return 0;
    case -EPIPE: {
      ++counts_.underruns;
      LogDetail("sound output ran dry (" + std::to_string(counts_.underruns.load()) + " so far); restarted");
      // A server's stream is replaced, for the reason at the top of the header.
      if (ServerStream() && Replace() == 0) return 0;
      err = Prepare();
      if (err == 0) return 0;
      break;
    }
    case -ESTRPIPE: {
      // The same suspend comes back here on every retry, so it is counted only on the first.
      if (resumeTries_ == 0) ++counts_.suspends;
      const int resumed = api_.pcmResume(pcm_);
      if (resumed == 0) {
        resumeTries_ = 0;
        return 0;
      }
      // Returning 0 sends the caller round its loop, where the next call meets the suspend again.
      // The first 19 -EAGAIN answers each sleep 50 ms, about 950 ms in all; the 20th falls through
      // to Prepare. Any other resume error goes there directly.
      if (resumed == -EAGAIN && ++resumeTries_ < kResumeTries) {
        std::this_thread::sleep_for(kResumeWait);
        return 0;
      }
      resumeTries_ = 0;
      err = Prepare();
      if (err == 0) return 0;
      break;
    }
    default:
      break;
  }
  // Reached with the error of the failed prepare, or with the original one if it was of no kind
  // handled above. After Close, the owner must call Start before it can write again.
  ++counts_.losses;
  Close();
  return err;
}

}  // namespace platform
