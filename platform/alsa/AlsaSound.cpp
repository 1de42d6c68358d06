#include "AlsaSound.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AlsaNames.h"
#include "AlsaOutput.h"
#include "Log.h"
#include "Threads.h"
#include "WaveImage.h"

namespace platform {
namespace {

// A device that has taken more than this many times the clock's frames, and
// this many buffers besides, does not pace itself.
constexpr double kUnpacedRatio = 1.25;
constexpr uint64_t kUnpacedBuffers = 2;
// Shown when "default" carries no description hint.
constexpr const char* kFallbackDeviceName = "ALSA default output";
constexpr unsigned kChannels = 2;

// Gains apply as sample × gain / 65535 in integer arithmetic; the division
// truncates toward zero, so 65535 passes a sample unchanged, 0 silences it,
// and -32768 at gain 32767 gives -16383 (not -16384).
int16_t Scale(int32_t sample, uint32_t gain) {
  return static_cast<int16_t>(int64_t(sample) * int64_t(gain) / 65535);
}

int32_t SampleAt(const uint8_t* p, uint16_t bits) {
  if (bits == 8) return (int32_t(p[0]) - 128) * 256;
  return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Converts `count` frames starting at frame `first` of the image (which the
// caller keeps within the data) into interleaved stereo S16 with the gains
// of the volume word.
void ConvertFrames(const WaveImageInfo& image, size_t first, size_t count, uint32_t volume,
                   int16_t* out) {
  const uint32_t left = volume & 0xFFFF;
  const uint32_t right = volume >> 16;
  const unsigned bytes = image.bitsPerSample / 8;
  const uint8_t* p = image.data + first * image.blockAlign;
  for (size_t i = 0; i < count; ++i, p += image.blockAlign, out += 2) {
    const int32_t l = SampleAt(p, image.bitsPerSample);
    const int32_t r = image.channels == 2 ? SampleAt(p + bytes, image.bitsPerSample) : l;
    out[0] = Scale(l, left);
    out[1] = Scale(r, right);
  }
}

using Clock = std::chrono::steady_clock;

}  // namespace

class AlsaSound::Engine {
 public:
  Engine(const AlsaApi& api, const AlsaSoundOptions& options)
      : api_(api), options_(options), out_(api, options.device) {}

  // The worker holds its own reference, so that a worker left behind by the
  // destructor outlives the backend.
  bool Start(const std::shared_ptr<Engine>& self) {
    std::thread worker;
    if (!StartThread(worker, [self] { self->Run(); })) return false;
    worker_ = std::move(worker);
    return true;
  }

  // Asks the worker to end and waits a little for it; a worker that a
  // sound server holds is left to end by itself.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      EndCurrentLocked();
    }
    Wake();
    if (!worker_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (done_.wait_for(lock, options_.shutdownWait, [&] { return workerDone_; })) {
      lock.unlock();
      worker_.join();
    } else {
      lock.unlock();
      Log("the sound server does not answer; the sound stream is left to close by itself");
      worker_.detach();
    }
  }

  bool PlaySound(const void* sound, DWORD flags) {
    std::optional<WaveImageInfo> image;
    if (sound) {
      if (!(flags & SND_MEMORY)) {
        Stop();
        return false;  // file names and aliases are not ours to play
      }
      image = ParseWaveImage(sound, WaveImageExtent(sound));
      if (!image) {
        Stop();
        Log("sound refused: not a PCM RIFF/WAVE image");
        return false;
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    EndCurrentLocked();
    if (!image || image->dataSize / image->blockAlign == 0) {
      lock.unlock();
      Wake();
      return true;  // a stop, or nothing to hear
    }
    if (!worker_.joinable()) return false;
    const uint64_t serial = ++serial_;
    const bool waits = !(flags & (SND_ASYNC | SND_LOOP));
    current_ = Sound{*image, (flags & SND_LOOP) != 0, waits, serial, 0};
    lock.unlock();
    Wake();
    if (!waits) return true;
    return AwaitHeard(serial);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      EndCurrentLocked();
    }
    Wake();
  }

  std::string DeviceName() const {
    return DescribedDeviceName(api_, options_.device, kFallbackDeviceName);
  }
  void SetVolume(DWORD volume) { volume_.store(volume); }
  DWORD Volume() const { return volume_.load(); }

  AlsaSoundStatus Status() const {
    AlsaSoundStatus s;
    const AlsaOutputCounts& counts = out_.Counts();
    s.underruns = counts.underruns.load();
    s.suspends = counts.suspends.load();
    s.deviceLosses = counts.losses.load();
    s.openAttempts = counts.opens.load();
    s.replacements = counts.replacements.load();
    s.running = running_.load();
    s.rate = shownRate_.load();
    s.bufferFrames = shownBuffer_.load();
    s.periodFrames = shownPeriod_.load();
    return s;
  }

 private:
  struct Sound {
    WaveImageInfo image;
    bool loop;
    bool waits;  // a synchronous sound: its caller waits until it is heard
    uint64_t serial;
    size_t position;  // the next frame to convert
  };
  // A synchronous sound written to its end, waiting to be heard.
  struct Tail {
    uint64_t serial;
    uint64_t endFrame;  // in frames written since the stream started
  };

  void Wake() {
    waker_.Wake();
    wake_.notify_all();
  }

  // The caller of a synchronous sound waits until it has been heard, another
  // thread stops it, or the device has taken and played nothing for
  // playOutStall. That bound is the caller's own: it holds while the worker
  // is itself held inside a call to the device.
  bool AwaitHeard(uint64_t serial) {
    const Clock::time_point called = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (finished_ < serial) {
      const Clock::time_point now = Clock::now();
      const Clock::time_point deadline = std::max(called, LastProgress()) + options_.playOutStall;
      if (now < deadline) {
        ended_.wait_for(lock, deadline - now);
        continue;
      }
      if (current_ && current_->serial == serial) current_.reset();
      if (tail_ && tail_->serial == serial) tail_.reset();
      lastSound_ = now;
      Finish(serial, true);
      lock.unlock();
      Log("sound device stopped playing; the sound is ended");
      lock.lock();
    }
    return failed_.erase(serial) == 0;
  }

  // Under mutex_: the current sound is over for its caller. Once this has
  // run, the worker reads nothing more of its image.
  void EndCurrentLocked() {
    if (!current_) return;
    Finish(current_->serial, false);
    current_.reset();
    lastSound_ = Clock::now();  // the idle spell counts from here
  }

  void Finish(uint64_t serial, bool failed) {
    if (failed) failed_.insert(serial);
    finished_ = std::max(finished_, serial);
    ended_.notify_all();
  }

  void Run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!current_ && !StreamRunning())
          wake_.wait(lock, [&] { return quit_ || current_.has_value(); });
        if (quit_) break;
      }
      Step();
    }
    out_.Close();
    running_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (tail_) Finish(tail_->serial, false);
    workerDone_ = true;
    done_.notify_all();
  }

  bool StreamRunning() const { return out_.IsOpen() && !out_.Paused(); }

  void ShowSetUp() {
    running_ = StreamRunning();
    shownRate_ = out_.IsOpen() ? out_.Format().rate : 0;
    shownBuffer_ = out_.BufferFrames();
    shownPeriod_ = out_.PeriodFrames();
  }

  // One round of the worker: bring the stream up for a new sound, write what
  // the device has room for, or wait for room. Every round that writes
  // nothing waits, for room or for time: none retries at once.
  void Step() {
    std::optional<unsigned> wanted;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_) wanted = current_->image.sampleRate;
    }
    if (wanted && (!StreamRunning() || out_.Format().rate != *wanted)) {
      if (!StartStream(*wanted)) return;
    }
    if (!StreamRunning()) return;

    const snd_pcm_sframes_t avail = out_.Avail();
    if (avail == -EAGAIN || avail == -EINTR) {
      WaitByTime(PeriodTime());
      return;
    }
    if (avail < 0) {
      Recover(int(avail));
      return;
    }
    const Clock::time_point now = Clock::now();
    WatchDevice(now);
    const snd_pcm_uframes_t period = out_.PeriodFrames();
    const uint64_t allowance = pacedByClock_ ? ClockAllowance(now) : UINT64_MAX;
    const uint64_t room = std::min<uint64_t>(uint64_t(avail), allowance);
    const uint64_t pendingFrames = pending_.size() / kChannels;
    // Whole periods are made; what a device left of one goes out first.
    const uint64_t needed = pendingFrames ? std::min<uint64_t>(pendingFrames, period) : period;
    // Silence goes out only when the device would otherwise run low, so that a
    // stop and the play that follows it (a knob step) meet in the stream with
    // nothing between them, however long the step takes.
    const bool holdSilence = pendingFrames == 0 && out_.Queued() >= 2 * period && !SoundWaiting();
    if (holdSilence || room < needed) {
      CheckHeard();
      CheckIdle(now);
      if (!StreamRunning()) return;
      if (holdSilence)
        WaitByTime(PeriodTime() / 4 + std::chrono::milliseconds(1));
      else if (allowance < uint64_t(avail))
        WaitByTime(FramesTime(needed - allowance));
      else
        WaitForRoom(needed - room);
      return;
    }
    roomWaitUnanswered_ = false;
    if (pendingFrames == 0) Fill(period);
    const uint64_t count = std::min<uint64_t>(pending_.size() / kChannels, room);
    const snd_pcm_sframes_t w = out_.Write(pending_.data(), snd_pcm_uframes_t(count));
    if (w < 0) {
      Recover(int(w));
      return;
    }
    if (w == 0) {  // room reported but none taken (a busy device): try again later
      WaitByTime(PeriodTime());
      return;
    }
    written_ += uint64_t(w);
    pending_.erase(pending_.begin(), pending_.begin() + long(size_t(w) * kChannels));
    NoteProgress(Clock::now());
    CheckHeard();
  }

  std::chrono::milliseconds FramesTime(uint64_t frames) const {
    const uint64_t rate = std::max(1u, out_.Format().rate);
    return std::chrono::milliseconds(std::max<uint64_t>(1, (frames * 1000 + rate - 1) / rate));
  }
  std::chrono::milliseconds PeriodTime() const {
    return std::chrono::milliseconds(1) + FramesTime(out_.PeriodFrames());
  }

  void WaitByTime(std::chrono::milliseconds time) {
    out_.Wait(waker_.Fd(), time, false);
    waker_.Drain();
  }

  // Until the device has room for `missing` frames more, by its descriptors;
  // but when the last such wait ended without room (descriptors that are
  // always ready, as an unpaced plugin's can be), by the time that the device
  // takes to play them.
  void WaitForRoom(uint64_t missing) {
    if (roomWaitUnanswered_) {
      WaitByTime(FramesTime(missing));
      return;
    }
    roomWaitUnanswered_ = true;
    out_.Wait(waker_.Fd(), PeriodTime());
    waker_.Drain();
  }

  // Frames that a device paced by the clock may take now: never ahead of the
  // clock by more than the buffer.
  uint64_t ClockAllowance(Clock::time_point now) const {
    const uint64_t due = uint64_t(std::chrono::duration<double>(now - streamStart_).count() *
                                  out_.Format().rate) + out_.BufferFrames();
    return due > written_ ? due - written_ : 0;
  }

  // What the device has taken tells whether it still plays (a synchronous
  // caller waits on that) and whether it paces itself at all. A device that
  // plays on a clock of its own, however far off the system's, takes within
  // a few per cent of the system clock's frames, and after a stall at most a
  // buffer more; one that takes far more than that plays nothing in real
  // time (a file, the null plugin behind another name) and is fed by the
  // clock, until it holds a period of what it was given: then it paces
  // itself after all (a sink with a long buffer of its own that took a long
  // stretch at once when it started).
  void WatchDevice(Clock::time_point now) {
    const uint64_t taken = written_ - std::min<uint64_t>(written_, out_.Queued());
    if (taken != taken_) {
      taken_ = taken;
      NoteProgress(now);
    }
    if (pacedByClock_) {
      if (!unpacedByType_ && out_.Queued() >= out_.PeriodFrames()) {
        pacedByClock_ = false;
        WatchFrom(now);
        LogDetail("the sound device paces itself after all");
      }
      return;
    }
    const double expected = std::chrono::duration<double>(now - watchedSince_).count() * out_.Format().rate;
    const uint64_t since = taken > takenBefore_ ? taken - takenBefore_ : 0;
    if (double(since) > expected * kUnpacedRatio + double(kUnpacedBuffers * out_.BufferFrames())) {
      pacedByClock_ = true;
      LogDetail("the sound device takes sound faster than it plays it; it is fed by the clock");
    }
  }
  // What the device takes is judged from here on.
  void WatchFrom(Clock::time_point now) {
    watchedSince_ = now;
    takenBefore_ = taken_;
  }

  void NoteProgress(Clock::time_point now) { progress_.store(now.time_since_epoch().count()); }
  Clock::time_point LastProgress() const { return Clock::time_point(Clock::duration(progress_.load())); }

  bool SoundWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_.has_value();
  }

  // Converts the next `frames` frames of the current sound, or silence, into
  // pending_.
  void Fill(snd_pcm_uframes_t frames) {
    pending_.assign(size_t(frames) * kChannels, 0);
    const uint32_t volume = volume_.load();  // per chunk: a change is heard at once
    std::lock_guard<std::mutex> lock(mutex_);
    size_t filled = 0;
    while (current_ && filled < frames) {
      Sound& sound = *current_;
      const size_t total = sound.image.dataSize / sound.image.blockAlign;
      const size_t n = std::min(size_t(frames) - filled, total - sound.position);
      ConvertFrames(sound.image, sound.position, n, volume, pending_.data() + filled * kChannels);
      filled += n;
      sound.position += n;
      if (sound.position < total) continue;
      if (sound.loop) {
        sound.position = 0;
        continue;
      }
      // Played to its end; a synchronous caller waits until it is heard.
      if (sound.waits) {
        tail_ = Tail{sound.serial, written_ + filled};
        tailDelay_ = -1;
      } else {
        Finish(sound.serial, false);
      }
      current_.reset();
    }
    if (filled > 0 || current_) lastSound_ = Clock::now();
  }

  bool StartStream(unsigned rate) {
    PcmFormat format;
    format.channels = kChannels;
    format.rate = rate;
    format.latencyUs = options_.latencyUs;
    const int err = out_.Start(format);
    if (err < 0) {
      if (deviceWorked_)
        Log("no sound device: cannot open \"" + std::string(options_.device) + "\": " +
            AlsaOutput::Describe(err));
      deviceWorked_ = false;
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_) Finish(current_->serial, true);
      current_.reset();
      ShowSetUp();
      return false;
    }
    deviceWorked_ = true;
    if (uint64_t(out_.BufferFrames()) * 1000000 > uint64_t(options_.latencyUs) * rate)
      LogDetail("sound device buffers " + std::to_string(out_.BufferFrames()) + " frames at " +
                std::to_string(rate) + " Hz, more than asked for");
    unpacedByType_ = out_.UnpacedByKind();
    pacedByClock_ = unpacedByType_;
    pending_.clear();
    streamStart_ = Clock::now();
    written_ = 0;
    taken_ = 0;
    WatchFrom(streamStart_);
    NoteProgress(streamStart_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastSound_ = streamStart_;
    }
    ShowSetUp();
    return true;
  }

  void Recover(int err) {
    // What ended the device is the last error of the recovery (a server that
    // went away shows first as an underrun).
    err = out_.Recover(err);
    if (err == 0) {
      if (out_.Queued() == 0) {
        // A new or re-prepared stream: count the clock from here. What was
        // converted but not taken is the sound's next part, and goes there.
        streamStart_ = Clock::now();
        written_ = 0;
        taken_ = 0;
        WatchFrom(streamStart_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (tail_) tail_->endFrame = 0;
      }
      ShowSetUp();
      return;
    }
    Log("sound device lost: " + AlsaOutput::Describe(err));
    deviceWorked_ = false;
    pending_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) Finish(current_->serial, true);
    current_.reset();
    if (tail_) Finish(tail_->serial, true);
    tail_.reset();
    ShowSetUp();
  }

  // A synchronous sound is heard once the frames written after its end are
  // all that the device still holds. (Its caller gives up by itself when the
  // device stops playing.)
  void CheckHeard() {
    uint64_t serial = 0, endFrame = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!tail_) return;
      serial = tail_->serial;
      endFrame = tail_->endFrame;
    }
    snd_pcm_sframes_t delay = 0;
    const bool known = out_.Delay(&delay);
    const Clock::time_point now = Clock::now();
    if (known && delay != tailDelay_) {
      tailDelay_ = delay;
      NoteProgress(now);
    }
    if (known && written_ < endFrame + uint64_t(std::max<snd_pcm_sframes_t>(delay, 0))) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tail_ || tail_->serial != serial) return;
    Finish(serial, false);
    tail_.reset();
    lastSound_ = now;
  }

  void CheckIdle(Clock::time_point now) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_ || tail_ || now - lastSound_ < options_.idleBeforePause) return;
    }
    // Outside the lock: a server that stalls in the pause must not hold up a
    // caller. A sound that comes meanwhile brings the stream back.
    out_.Pause();
    pending_.clear();
    ShowSetUp();
  }

  const AlsaApi& api_;
  const AlsaSoundOptions options_;
  Waker waker_;  // ends the worker's wait for the device

  // Guards what the callers and the worker hand each other. No call to the
  // device is ever made under it.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  std::condition_variable done_;
  std::optional<Sound> current_;  // under mutex_
  std::optional<Tail> tail_;      // under mutex_
  uint64_t serial_ = 0;           // under mutex_
  uint64_t finished_ = 0;         // under mutex_: every sound up to this one is over
  std::set<uint64_t> failed_;     // under mutex_: synchronous sounds that could not play
  bool quit_ = false;             // under mutex_
  bool workerDone_ = false;       // under mutex_
  Clock::time_point lastSound_;   // under mutex_

  std::atomic<uint32_t> volume_{0xFFFFFFFF};
  std::atomic<bool> running_{false};
  std::atomic<unsigned> shownRate_{0};
  std::atomic<unsigned long> shownBuffer_{0}, shownPeriod_{0};
  // When the device last took or played something (steady clock ticks):
  // what a synchronous caller's wait is bounded by.
  std::atomic<Clock::rep> progress_{0};

  // The worker's own.
  AlsaOutput out_;
  std::vector<int16_t> pending_;  // converted frames not yet taken by the device
  Clock::time_point streamStart_;
  uint64_t written_ = 0;  // frames written since the stream started
  uint64_t taken_ = 0;    // of them, taken by the device
  bool pacedByClock_ = false;   // the device does not pace itself
  bool unpacedByType_ = false;  // nor can it, by its kind
  Clock::time_point watchedSince_;
  uint64_t takenBefore_ = 0;  // by then
  bool roomWaitUnanswered_ = false;
  snd_pcm_sframes_t tailDelay_ = -1;
  bool deviceWorked_ = true;

  std::thread worker_;
};

AlsaSound::AlsaSound(const AlsaApi& api, AlsaSoundOptions options) {
  RouteAlsaErrorsToLog();
  engine_ = std::make_shared<Engine>(api, options);
  engine_->Start(engine_);
}

AlsaSound::~AlsaSound() { engine_->Shutdown(); }

bool AlsaSound::PlaySound(const void* sound, const void*, DWORD flags) {
  return engine_->PlaySound(sound, flags);
}

MMRESULT AlsaSound::GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
  WAVEOUTCAPSA c{};
  const std::string name = engine_->DeviceName();
  std::memcpy(c.szPname, name.c_str(), name.size() + 1);
  c.wChannels = kChannels;
  c.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  *caps = c;
  return MMSYSERR_NOERROR;
}

MMRESULT AlsaSound::GetVolume(UINT device, DWORD* volume) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  if (!volume) return MMSYSERR_INVALPARAM;
  *volume = engine_->Volume();
  return MMSYSERR_NOERROR;
}

MMRESULT AlsaSound::SetVolume(UINT device, DWORD volume) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  engine_->SetVolume(volume);
  return MMSYSERR_NOERROR;
}

AlsaSoundStatus AlsaSound::Status() const { return engine_->Status(); }

std::unique_ptr<SoundSystem> MakeAlsaSound(const char* programName, const char* iconName) {
  NameStreamsAfter(programName, iconName);
  return std::make_unique<AlsaSound>();
}

}  // namespace platform
