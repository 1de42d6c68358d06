#include "AlsaSound.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Log.h"
#include "WaveImage.h"

namespace platform {
namespace {

// Shown when "default" carries no description hint.
constexpr const char* kFallbackDeviceName = "ALSA default output";
constexpr unsigned kChannels = 2;
// A one-shot sound that stops making progress this long is given up, so a
// synchronous play cannot hang on a stalled device.
constexpr auto kPlayOutStall = std::chrono::seconds(5);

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

// The first line of a hint description, cut to what szPname holds without
// splitting a UTF-8 sequence, trailing blanks dropped.
std::string DeviceNameFrom(const char* description) {
  std::string name(description, std::strcspn(description, "\r\n"));
  const size_t limit = MAXPNAMELEN - 1;
  if (name.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

std::string DefaultDeviceName(const AlsaApi& api, const char* device) {
  std::string name;
  void** hints = nullptr;
  if (api.nameHint(-1, "pcm", &hints) == 0 && hints) {
    for (void** hint = hints; *hint; ++hint) {
      char* hintName = api.nameGetHint(*hint, "NAME");
      const bool match = hintName && std::strcmp(hintName, device) == 0;
      std::free(hintName);
      if (!match) continue;
      if (char* description = api.nameGetHint(*hint, "DESC")) {
        name = DeviceNameFrom(description);
        std::free(description);
      }
      break;
    }
    api.nameFreeHint(hints);
  }
  return name.empty() ? kFallbackDeviceName : name;
}

// The pulse plugin names its client "ALSA plug-in [binary]" itself, and a
// plain PULSE_PROP_ entry never replaces a key that is already set, so the
// override form is the one that reaches the server.
void NameStreamAfter(const char* program) {
  if (!program || !*program) return;
  if (std::getenv("PULSE_PROP_application.name") ||
      std::getenv("PULSE_PROP_OVERRIDE_application.name"))
    return;
  setenv("PULSE_PROP_OVERRIDE_application.name", program, 0);
}

}  // namespace

class AlsaSound::Engine {
 public:
  Engine(const AlsaApi& api, const AlsaSoundOptions& options)
      : api_(api), options_(options), device_(options.device), pcm_(nullptr, PcmCloser{&api}) {
    worker_ = std::thread([this] { Run(); });
  }

  ~Engine() {
    {
      std::lock_guard<std::mutex> call(callLock_);
      std::unique_lock<std::mutex> lock(mutex_);
      StopLocked(lock);
      quit_ = true;
      wake_.notify_all();
    }
    worker_.join();
  }

  bool PlaySound(const void* sound, DWORD flags) {
    std::unique_lock<std::mutex> call(callLock_);
    std::unique_lock<std::mutex> lock(mutex_);
    StopLocked(lock);
    if (!sound) return true;
    if (!(flags & SND_MEMORY)) return false;  // file names and aliases are not ours to play
    const std::optional<WaveImageInfo> image = ParseWaveImage(sound, WaveImageExtent(sound));
    if (!image) {
      Log("sound refused: not a PCM RIFF/WAVE image");
      return false;
    }
    if (image->dataSize / image->blockAlign == 0) return true;  // nothing to hear

    const uint64_t serial = ++serial_;
    request_ = Request{*image, (flags & SND_LOOP) != 0, serial};
    start_ = Start::Pending;
    wake_.notify_all();
    wake_.wait(lock, [&] { return start_ != Start::Pending; });
    if (start_ == Start::Failed) return false;
    if (flags & (SND_ASYNC | SND_LOOP)) return true;
    // Another thread may stop a synchronous sound while this one waits.
    call.unlock();
    wake_.wait(lock, [&] { return finished_ >= serial; });
    return true;
  }

  std::string DeviceName() const { return DefaultDeviceName(api_, device_.c_str()); }
  void SetVolume(DWORD volume) { volume_.store(volume); }
  DWORD Volume() const { return volume_.load(); }

  AlsaSoundStatus Status() const {
    AlsaSoundStatus s;
    s.underruns = underruns_.load();
    s.suspends = suspends_.load();
    s.deviceLosses = losses_.load();
    s.openAttempts = opens_.load();
    s.rate = shownRate_.load();
    s.bufferFrames = shownBuffer_.load();
    s.periodFrames = shownPeriod_.load();
    return s;
  }

 private:
  enum class State { Idle, Playing, Stopping };
  enum class Start { None, Pending, Started, Failed };
  struct Request {
    WaveImageInfo image;
    bool loop;
    uint64_t serial;
  };
  struct PcmCloser {
    const AlsaApi* api;
    void operator()(snd_pcm_t* pcm) const { api->pcmClose(pcm); }
  };
  using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

  // Caller side, under mutex_: asks the worker to drop what it plays and
  // waits until nothing reads the image any more.
  void StopLocked(std::unique_lock<std::mutex>& lock) {
    if (state_.load() == State::Playing) {
      state_.store(State::Stopping);
      wake_.notify_all();
    }
    wake_.wait(lock, [&] { return state_.load() == State::Idle; });
  }

  bool Stopping() const { return state_.load() == State::Stopping; }

  // Worker side: sleeps up to `d`, returning true at once when a stop comes.
  template <class Duration>
  bool WaitForStop(Duration d) {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, d, [&] { return Stopping(); });
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || request_.has_value(); });
      if (quit_) break;
      const Request request = *request_;
      request_.reset();
      lock.unlock();
      const bool ready = Configure(request.image.sampleRate);
      lock.lock();
      start_ = ready ? Start::Started : Start::Failed;
      if (ready) {
        state_.store(State::Playing);
      } else {
        finished_ = request.serial;
      }
      wake_.notify_all();
      if (!ready) continue;

      lock.unlock();
      Stream(request);
      if (pcm_) {
        api_.pcmDrop(pcm_.get());
        const int err = api_.pcmPrepare(pcm_.get());
        if (err < 0) Lose(err, "prepare");
      }
      lock.lock();
      state_.store(State::Idle);
      finished_ = request.serial;
      wake_.notify_all();
    }
    lock.unlock();
    pcm_.reset();
  }

  // Opens (at most once per sound) and sets the PCM up for `rate`.
  bool Configure(unsigned rate) {
    if (pcm_ && rate_ == rate) return true;
    if (!pcm_) {
      ++opens_;
      snd_pcm_t* raw = nullptr;
      // Opened non-blocking so a busy card cannot hold the caller; written
      // blocking.
      int err = api_.pcmOpen(&raw, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      if (err < 0) {
        if (deviceWorked_)
          Log("no sound device: cannot open \"" + device_ + "\": " + snd_strerror(err));
        deviceWorked_ = false;
        return false;
      }
      pcm_.reset(raw);
      err = api_.pcmNonblock(raw, 0);
      if (err < 0) {
        Fail(err, "cannot make the sound device blocking");
        return false;
      }
    }
    int err = api_.pcmSetParams(pcm_.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                kChannels, rate, 1, options_.latencyUs);
    if (err < 0) {
      Fail(err, "cannot set up the sound device for " + std::to_string(rate) + " Hz");
      return false;
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    err = api_.pcmGetParams(pcm_.get(), &buffer, &period);
    if (err < 0 || buffer == 0 || period == 0) {
      Fail(err < 0 ? err : -EINVAL, "cannot read the sound device's buffer size");
      return false;
    }
    rate_ = rate;
    period_ = std::min(period, buffer);
    chunk_.assign(size_t(period_) * kChannels, 0);
    shownRate_.store(rate);
    shownBuffer_.store(buffer);
    shownPeriod_.store(period);
    if (uint64_t(buffer) * 1000000 > uint64_t(options_.latencyUs) * rate)
      Log("sound device buffers " + std::to_string(buffer) + " frames at " + std::to_string(rate) +
          " Hz, more than asked for");
    deviceWorked_ = true;
    return true;
  }

  void Fail(int err, const std::string& what) {
    Log(what + ": " + snd_strerror(err));
    pcm_.reset();
    rate_ = 0;
    shownRate_.store(0);
    shownBuffer_.store(0);
    shownPeriod_.store(0);
  }

  void Lose(int err, const char* during) {
    ++losses_;
    Fail(err, std::string("sound device lost (") + during + ")");
  }

  // Plays the image until its end, a stop, or the loss of the device.
  void Stream(const Request& request) {
    const WaveImageInfo& image = request.image;
    const size_t frames = image.dataSize / image.blockAlign;
    size_t position = 0;
    for (;;) {
      if (Stopping()) return;
      const uint32_t volume = volume_.load();  // per chunk: a change is heard at once
      size_t filled = 0;
      while (filled < period_) {
        const size_t n = std::min(size_t(period_) - filled, frames - position);
        ConvertFrames(image, position, n, volume, chunk_.data() + filled * kChannels);
        filled += n;
        position += n;
        if (position == frames) {
          if (!request.loop) break;
          position = 0;
        }
      }
      if (!WriteAll(chunk_.data(), filled)) return;
      if (!request.loop && position == frames) break;
    }
    PlayOut();
  }

  // The last chunk is written: follow it with a period of silence, so that a
  // card running past our data plays nothing stale, and wait until the
  // image itself has been heard.
  void PlayOut() {
    std::fill(chunk_.begin(), chunk_.end(), 0);
    if (!WriteAll(chunk_.data(), period_)) return;
    // A sound shorter than the start threshold has not started by itself.
    if (api_.pcmState(pcm_.get()) == SND_PCM_STATE_PREPARED) api_.pcmStart(pcm_.get());
    const auto pad = snd_pcm_sframes_t(period_);
    snd_pcm_sframes_t last = -1;
    auto progress = std::chrono::steady_clock::now();
    for (;;) {
      // An underrun here is the end of the data: it has played out (the pulse
      // plugin then keeps reporting its last delay). Anything worse shows in
      // the drop and prepare that follow.
      if (api_.pcmState(pcm_.get()) == SND_PCM_STATE_XRUN) return;
      snd_pcm_sframes_t delay = 0;
      if (api_.pcmDelay(pcm_.get(), &delay) < 0 || delay <= pad) return;
      const auto now = std::chrono::steady_clock::now();
      if (delay != last) {
        last = delay;
        progress = now;
      } else if (now - progress > kPlayOutStall) {
        Log("sound device stopped playing; the sound is ended");
        return;
      }
      const auto ms = std::clamp<long long>((delay - pad) * 1000 / rate_, 1, 20);
      if (WaitForStop(std::chrono::milliseconds(ms))) return;
    }
  }

  // Writes every frame, recovering underruns and suspends on the way. False
  // on a stop or when the device is gone.
  bool WriteAll(const int16_t* frames, size_t count) {
    while (count > 0) {
      if (Stopping()) return false;
      const snd_pcm_sframes_t written = api_.pcmWritei(pcm_.get(), frames, count);
      if (written > 0) {
        frames += size_t(written) * kChannels;
        count -= size_t(written);
        continue;
      }
      if (!Recover(written == 0 ? -EAGAIN : int(written))) return false;
    }
    return true;
  }

  bool Recover(int err) {
    switch (err) {
      case -EINTR:
        return true;
      case -EAGAIN:  // not expected while blocking; do not spin on it
        return !WaitForStop(std::chrono::milliseconds(1));
      case -EPIPE: {
        ++underruns_;
        const int again = api_.pcmPrepare(pcm_.get());
        if (again < 0) {
          Lose(again, "prepare after an underrun");
          return false;
        }
        return true;
      }
      case -ESTRPIPE:
        ++suspends_;
        return Resume();
      default:
        Lose(err, "write");
        return false;
    }
  }

  // A suspended device comes back by resume, or failing that by prepare;
  // a stop between the attempts ends the wait.
  bool Resume() {
    for (int attempt = 0; attempt < options_.resumeAttempts; ++attempt) {
      const int err = api_.pcmResume(pcm_.get());
      if (err == 0) return true;
      if (err != -EAGAIN) break;
      if (WaitForStop(options_.resumeWait)) return false;
    }
    if (Stopping()) return false;
    const int err = api_.pcmPrepare(pcm_.get());
    if (err < 0) {
      Lose(err, "prepare after a suspend");
      return false;
    }
    return true;
  }

  const AlsaApi& api_;
  const AlsaSoundOptions options_;
  const std::string device_;

  std::mutex callLock_;  // one PlaySound at a time, up to the start of its sound
  std::mutex mutex_;     // guards what the caller and the worker hand each other
  std::condition_variable wake_;
  std::atomic<State> state_{State::Idle};  // written under mutex_, read by the worker
  std::optional<Request> request_;         // under mutex_
  Start start_ = Start::None;              // under mutex_
  uint64_t serial_ = 0;                    // under mutex_
  uint64_t finished_ = 0;                  // under mutex_: the last sound that ended
  bool quit_ = false;                      // under mutex_

  std::atomic<uint32_t> volume_{0xFFFFFFFF};
  std::atomic<uint64_t> underruns_{0}, suspends_{0}, losses_{0}, opens_{0};
  std::atomic<unsigned> shownRate_{0};
  std::atomic<unsigned long> shownBuffer_{0}, shownPeriod_{0};

  // The worker's own.
  PcmHandle pcm_;
  unsigned rate_ = 0;
  snd_pcm_uframes_t period_ = 0;
  std::vector<int16_t> chunk_;
  bool deviceWorked_ = true;

  std::thread worker_;  // started in the constructor, once everything it uses exists
};

AlsaSound::AlsaSound(const char* programName, const AlsaApi& api, AlsaSoundOptions options) {
  NameStreamAfter(programName);
  RouteAlsaErrorsToLog();
  engine_ = std::make_unique<Engine>(api, options);
}

AlsaSound::~AlsaSound() = default;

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

std::unique_ptr<SoundSystem> MakeAlsaSound(const char* programName) {
  return std::make_unique<AlsaSound>(programName);
}

}  // namespace platform
