#include "AlsaWaveOut.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "AlsaNames.h"
#include "AlsaOutput.h"
#include "Log.h"
#include "Threads.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Shown for "default" when ALSA's hints do not describe it.
constexpr const char* kDefaultDeviceName = "ALSA default output";
// A device without a PCM looks at its clock this often, so that headers
// come back done close to their time.
constexpr milliseconds kClockLook{250};

bool PlayableFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= 1000 &&
         f.nSamplesPerSec <= 384000 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

void MarkDone(WAVEHDR* header) { header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE; }

// Reads header memory as a sound card does. Its owner rewrites the parts that
// are not playing while the device plays (the contract of Write), so these
// reads are kept apart from its writes by the clock, not by a lock; the
// sanitizer is not asked to pair them, and volatile keeps the copy a plain
// loop that it does not see either.
__attribute__((no_sanitize("thread"))) void ReadAsDevice(char* out, const char* in, size_t bytes) {
  const volatile char* from = in;
  for (size_t i = 0; i < bytes; ++i) out[i] = from[i];
}

uint64_t Passes(const WAVEHDR* header) {
  const bool looped = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
  return looped && header->dwLoops > 1 ? header->dwLoops : 1;
}

// Runs `work` on a thread of its own and waits at most `limit` for it; work
// that a server which does not answer holds is left to end by itself.
// Without a thread the work runs here.
template <class Result>
std::optional<Result> WithinTime(milliseconds limit, std::function<Result()> work) {
  struct Shared {
    std::mutex lock;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto shared = std::make_shared<Shared>();
  std::thread thread;
  if (!StartThread(thread, [shared, work] {
        Result result = work();
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->result = std::move(result);
        shared->done.notify_all();
      }))
    return work();
  std::unique_lock<std::mutex> hold(shared->lock);
  const bool finished = shared->done.wait_for(hold, limit, [&] { return shared->result.has_value(); });
  std::optional<Result> result = shared->result;
  hold.unlock();
  if (finished)
    thread.join();
  else
    thread.detach();
  return result;
}

struct Probe {
  int error = 0;
  std::string name;
};

// One open device: a thread that plays the queued headers on the clock.
class Device {
 public:
  Device(const AlsaApi& api, const std::string& pcmName, const AlsaWaveOutOptions& options,
         const WAVEFORMATEX& format, WaveOutCallback callback, DWORD_PTR instance)
      : options_(options),
        pcmName_(pcmName),
        blockAlign_(format.nBlockAlign),
        rate_(format.nSamplesPerSec),
        callback_(callback),
        instance_(instance),
        out_(api, pcmName) {
    pcmFormat_.sample = format.wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    pcmFormat_.channels = format.nChannels;
    pcmFormat_.rate = format.nSamplesPerSec;
    pcmFormat_.latencyUs = options.latencyUs;
    pcmFormat_.periodsPerWake = options.periodsPerWake;
  }

  HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }

  void Send(UINT message, DWORD_PTR param) {
    if (callback_) callback_(Handle(), message, instance_, param, 0);
  }

  // Starts the device thread, which opens the PCM, and waits a bounded time
  // for the open. The thread keeps its own reference: one left behind by a
  // close outlives the device's handle.
  MMRESULT Start(const std::shared_ptr<Device>& self) {
    std::thread thread;
    if (!StartThread(thread, [self] { self->Run(); })) return MMSYSERR_NOMEM;
    thread_ = std::move(thread);
    std::unique_lock<std::mutex> hold(lock_);
    if (!changed_.wait_for(hold, options_.startUpWait, [&] { return opened_; })) {
      quit_ = true;
      hold.unlock();
      Wake();
      thread_.detach();
      Log("wave output: \"" + pcmName_ + "\" does not answer");
      return MMSYSERR_NODRIVER;
    }
    const int error = openError_;
    hold.unlock();
    if (error == 0) return MMSYSERR_NOERROR;
    thread_.join();
    Log("wave output: cannot open \"" + pcmName_ + "\": " + AlsaOutput::Describe(error));
    if (error == -EBUSY) return MMSYSERR_ALLOCATED;
    return error == -EINVAL ? WAVERR_BADFORMAT : MMSYSERR_NODRIVER;
  }

  MMRESULT Prepare(WAVEHDR* header) {
    std::lock_guard<std::mutex> hold(lock_);
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Unprepare(WAVEHDR* header) {
    std::lock_guard<std::mutex> hold(lock_);
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Write(WAVEHDR* header) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
      if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
      header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
      header->lpNext = nullptr;
      const Clock::time_point now = Clock::now();
      // An idle device starts its clock now; one still playing the end of
      // the last header plays this one right after it.
      if (!running_ || (queue_.empty() && ClockFrame(now) >= handed_)) {
        running_ = true;
        freshStart_ = true;
        start_ = now;
        handed_ = 0;
        offset_ = 0;
        passesPlayed_ = 0;
      }
      queue_.push_back(header);
    }
    Wake();
    return MMSYSERR_NOERROR;
  }

  // Returns at once: from here on nothing reads the headers' memory, and the
  // device thread drops what ALSA still holds when it next runs.
  void Reset() {
    std::vector<WAVEHDR*> done;
    {
      std::lock_guard<std::mutex> hold(lock_);
      done.assign(queue_.begin(), queue_.end());
      queue_.clear();
      for (WAVEHDR* header : done) MarkDone(header);
      offset_ = 0;
      passesPlayed_ = 0;
      running_ = false;
      freshStart_ = false;
      dropAsked_ = true;
    }
    Wake();
    for (WAVEHDR* header : done) Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  }

  bool Queued() {
    std::lock_guard<std::mutex> hold(lock_);
    return !queue_.empty();
  }

  // Ends the device thread, waiting for it a bounded time.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    Wake();
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> hold(lock_);
    const bool ended = changed_.wait_for(hold, options_.closeWait, [&] { return threadDone_; });
    hold.unlock();
    if (ended) {
      thread_.join();
    } else {
      Log("wave output: the sound server does not answer; the stream is left to close by itself");
      thread_.detach();
    }
  }

 private:
  // --- the device thread ------------------------------------------------------

  void Run() {
    const int error = out_.Start(pcmFormat_);
    // Open but silent until the first header: corked, so that the server's
    // mixers do not list this program as playing (the first write then
    // replaces the stream).
    if (error == 0) out_.Pause();
    bool go;
    {
      std::lock_guard<std::mutex> hold(lock_);
      opened_ = true;
      openError_ = error;
      go = error == 0 && !quit_;
    }
    changed_.notify_all();
    if (error == 0) Configure();
    while (go && Step()) {
    }
    LogDetail("wave output: " + std::to_string(steps_) + " wakes, " + std::to_string(moves_) +
              " moves to the clock, " + std::to_string(out_.Counts().underruns.load()) + " underruns");
    out_.Close();
    {
      std::lock_guard<std::mutex> hold(lock_);
      threadDone_ = true;
    }
    changed_.notify_all();
  }

  void Configure() {
    period_ = std::max<int64_t>(1, int64_t(out_.PeriodFrames()));
    const int64_t buffer = std::max<int64_t>(1, int64_t(out_.BufferFrames()));
    wake_ = std::min(buffer, period_ * std::max(1u, options_.periodsPerWake));
    tolerance_ = std::max<int64_t>(options_.tolerance.count() * int64_t(rate_) / 1000, 2 * period_);
    lead_ = buffer + tolerance_;
  }

  // One round: drop after a reset, rest while idle, follow the clock while
  // the device is away, or feed ALSA. False once the device is closing.
  bool Step() {
    ++steps_;
    const Clock::time_point now = Clock::now();
    bool drop, running;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (quit_) return false;
      drop = std::exchange(dropAsked_, false);
      if (running_ && queue_.empty() && ClockFrame(now) >= handed_) running_ = false;
      running = running_;
    }
    if (drop || !running) {
      // A running stream is corked when nothing plays, so that the server
      // and its mixers see this program silent.
      pending_.clear();
      filling_ = false;
      out_.Pause();
      if (!drop) Sleep(std::nullopt);
      return true;
    }
    if (!Ready(now)) {
      FollowClock(now);
      return true;
    }
    Feed(now);
    return true;
  }

  // The output open and running; false while the device is away.
  bool Ready(Clock::time_point now) {
    if (out_.IsOpen() && !out_.Paused()) return true;
    if (lost_ && now < nextOpen_) return false;
    const int error = out_.Start(pcmFormat_);
    if (error != 0) {
      Lose(error, now);
      return false;
    }
    Configure();
    pending_.clear();
    if (lost_) LogDetail("wave output: the sound device is back");
    lost_ = false;
    return true;
  }

  void Lose(int error, Clock::time_point now) {
    pending_.clear();
    filling_ = false;
    nextOpen_ = now + options_.reopenEvery;
    if (!lost_)
      Log("wave output: the sound device went away (" + AlsaOutput::Describe(error) +
          "); silent until it is back");
    else
      LogDetail("wave output: the sound device is still away (" + AlsaOutput::Describe(error) + ")");
    lost_ = true;
  }

  // Without a device the clock goes on: the headers are read past as a
  // device would play them, and come back done on time.
  void FollowClock(Clock::time_point now) {
    std::vector<WAVEHDR*> done;
    {
      std::lock_guard<std::mutex> hold(lock_);
      freshStart_ = false;
      const int64_t behind = ClockFrame(now) - handed_;
      if (behind > 0) Take(uint64_t(behind), nullptr, done);
    }
    SendDone(done);
    const auto untilOpen = std::chrono::duration_cast<milliseconds>(nextOpen_ - now) + milliseconds(1);
    Sleep(std::clamp(untilOpen, milliseconds(1), kClockLook));
  }

  void Feed(Clock::time_point now) {
    const snd_pcm_sframes_t avail = out_.Avail();
    if (avail < 0) {
      Recover(int(avail), now);
      return;
    }
    const int64_t queued = int64_t(out_.Queued());
    const int64_t pendingFrames = int64_t(pending_.size() / blockAlign_);
    const bool room = avail >= wake_ || (filling_ && avail > 0);
    std::vector<WAVEHDR*> done;
    int64_t early = 0;  // frames to wait for on the clock before taking more
    {
      std::lock_guard<std::mutex> hold(lock_);
      // What ALSA still holds of the last header plays before this start.
      if (std::exchange(freshStart_, false)) start_ += FramesTime(queued + pendingFrames);
      // The frame written next is heard once ALSA has played what it holds;
      // a device playing since the start would be at `target` by then.
      const int64_t target = ClockFrame(now) + queued;
      const int64_t next = handed_ - pendingFrames;
      // Behind: the device took less than the clock (a stall), and the
      // frames it is missing are skipped. Ahead: it took more, for a while
      // (a sink catching up after a stall takes its whole buffer at once,
      // a file everything); only beyond a buffer's worth is that a clock
      // of its own, and the frames are read again.
      if (target - next > tolerance_ || next - target > lead_) {
        pending_.clear();
        const int64_t before = handed_;
        Move(target - handed_, done);
        moves_ += handed_ != before;
      }
      if (pending_.empty() && room) {
        if (queue_.empty()) {
          // The last header is taken; the clock has still to play it out.
          early = std::max<int64_t>(1, handed_ - ClockFrame(now));
        } else {
          // Never further ahead of the clock than that: a sink that is
          // not paced (a file) would take everything at once.
          const int64_t allowed = target + lead_ - handed_;
          const int64_t least = std::min<int64_t>(avail, period_);
          early = least - allowed;
          if (early <= 0) {
            const int64_t frames = std::min<int64_t>(avail, allowed);
            pending_.resize(size_t(frames) * blockAlign_);
            const uint64_t taken = Take(uint64_t(frames), pending_.data(), done);
            pending_.resize(size_t(taken) * blockAlign_);
          }
        }
      }
    }
    SendDone(done);
    if (!pending_.empty() && room) {
      const snd_pcm_uframes_t frames = std::min<snd_pcm_uframes_t>(pending_.size() / blockAlign_, avail);
      const snd_pcm_sframes_t written = out_.Write(pending_.data(), frames);
      if (written < 0) {
        Recover(int(written), now);
        return;
      }
      pending_.erase(pending_.begin(), pending_.begin() + long(size_t(written) * blockAlign_));
      filling_ = true;
      // Full now: asking again before a wake's worth has played costs a
      // round in the plugin for nothing.
      if (snd_pcm_sframes_t(written) == avail) {
        filling_ = false;
        Sleep(Milliseconds(wake_));
      }
      return;
    }
    if (early > 0) {
      Sleep(Milliseconds(early));
      return;
    }
    filling_ = false;
    Sleep(Milliseconds(wake_ - avail));
  }

  void Recover(int error, Clock::time_point now) {
    filling_ = false;
    const int result = out_.Recover(error);
    if (result != 0) Lose(result, now);
  }

  void SendDone(const std::vector<WAVEHDR*>& done) {
    for (WAVEHDR* header : done) Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  }

  // Sleeps until woken or until `timeout` has passed (none: until woken). The
  // device is waited for by the clock, not by polling the PCM: the pulse
  // plugin wakes a poll for every period that has room, whatever the wake
  // size asks for.
  void Sleep(std::optional<milliseconds> timeout) {
    waker_.Wait(timeout ? int(std::max<int64_t>(0, timeout->count())) : -1);
  }

  void Wake() { waker_.Wake(); }

  Clock::duration FramesTime(int64_t frames) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / rate_));
  }
  // The playing time of `frames`, rounded up to the next millisecond.
  milliseconds Milliseconds(int64_t frames) const {
    return std::chrono::duration_cast<milliseconds>(FramesTime(frames)) + milliseconds(1);
  }

  // --- under lock_ -------------------------------------------------------------

  // The frame a device playing since start_ plays at `now`.
  int64_t ClockFrame(Clock::time_point now) const {
    return int64_t(std::floor(std::chrono::duration<double>(now - start_).count() * rate_));
  }

  // Moves the read position `frames` on through the queue, copying them to
  // `out` unless it is null; finished headers go to `done`. Returns the
  // frames moved, fewer when the queue runs out.
  uint64_t Take(uint64_t frames, char* out, std::vector<WAVEHDR*>& done) {
    uint64_t moved = 0;
    while (moved < frames && !queue_.empty()) {
      WAVEHDR* header = queue_.front();
      const uint64_t perPass = header->dwBufferLength / blockAlign_;
      if (perPass > 0) {
        const uint64_t n = std::min(frames - moved, perPass - offset_);
        if (out) ReadAsDevice(out + moved * blockAlign_, header->lpData + offset_ * blockAlign_, n * blockAlign_);
        moved += n;
        offset_ += n;
        if (offset_ < perPass) continue;
        offset_ = 0;
        ++passesPlayed_;
        if (!out) {
          const uint64_t whole = std::min((frames - moved) / perPass, Passes(header) - passesPlayed_);
          passesPlayed_ += whole;
          moved += whole * perPass;
        }
        if (passesPlayed_ < Passes(header)) continue;
      }
      queue_.pop_front();
      passesPlayed_ = 0;
      offset_ = 0;
      MarkDone(header);
      done.push_back(header);
    }
    handed_ += int64_t(moved);
    return moved;
  }

  // Forward through the queue as a device would play it; back only within
  // the pass being played, whose memory is still the device's.
  void Move(int64_t frames, std::vector<WAVEHDR*>& done) {
    if (frames > 0) {
      Take(uint64_t(frames), nullptr, done);
      return;
    }
    const int64_t back = std::min<int64_t>(-frames, int64_t(offset_));
    offset_ -= uint64_t(back);
    handed_ -= back;
  }

  const AlsaWaveOutOptions options_;
  const std::string pcmName_;
  const WORD blockAlign_;
  const DWORD rate_;
  const WaveOutCallback callback_;
  const DWORD_PTR instance_;
  PcmFormat pcmFormat_;
  Waker waker_;  // ends the device thread's sleep
  std::thread thread_;  // the caller's

  std::mutex lock_;
  std::condition_variable changed_;
  // Under lock_.
  std::deque<WAVEHDR*> queue_;
  uint64_t offset_ = 0;        // frames of the front header's pass already taken
  uint64_t passesPlayed_ = 0;  // passes of the front header completed
  bool running_ = false;       // the clock runs: something queued or still playing
  bool freshStart_ = false;    // the clock started and the device thread has not seen it
  Clock::time_point start_;    // where the clock counts from
  int64_t handed_ = 0;         // frames taken from the queue since start_
  bool dropAsked_ = false;
  bool quit_ = false;
  bool opened_ = false;
  int openError_ = 0;
  bool threadDone_ = false;

  // The device thread's own.
  AlsaOutput out_;
  int64_t period_ = 1, wake_ = 1;
  int64_t tolerance_ = 1;  // behind the clock
  int64_t lead_ = 1;       // ahead of it: the buffer and the tolerance
  std::vector<char> pending_;  // taken from the queue, not yet taken by ALSA
  bool filling_ = false;       // writing until ALSA's buffer is full again
  bool lost_ = false;
  Clock::time_point nextOpen_;
  uint64_t steps_ = 0, moves_ = 0;
};

class AlsaWaveOut final : public WaveOutDevice {
 public:
  AlsaWaveOut(std::string pcmName, const AlsaApi& api, AlsaWaveOutOptions options)
      : pcmName_(std::move(pcmName)), api_(api), options_(options) {
    RouteAlsaErrorsToLog();
  }

  ~AlsaWaveOut() override {
    std::map<HWAVEOUT, std::shared_ptr<Device>> left;
    {
      std::lock_guard<std::mutex> hold(lock_);
      left.swap(devices_);
    }
    for (auto& [handle, device] : left) device->Shutdown();
  }

  UINT GetNumDevs() override {
    const Probe probe = ProbeDevice(false);
    if (probe.error == 0 || probe.error == -EBUSY) return 1;
    Log("wave output: no sound device: cannot open \"" + pcmName_ + "\": " + AlsaOutput::Describe(probe.error));
    return 0;
  }

  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    if (device != 0 && device != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
    const Probe probe = ProbeDevice(true);
    if (probe.error < 0 && probe.error != -EBUSY) return MMSYSERR_NODRIVER;
    WAVEOUTCAPSA filled{};
    std::memcpy(filled.szPname, probe.name.c_str(), std::min<size_t>(probe.name.size(), MAXPNAMELEN - 1));
    filled.wChannels = 2;
    *caps = filled;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Open(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override {
    if (!handle || !format) return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if ((flags & ~CALLBACK_TYPEMASK) != 0 || (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) ||
        (kind == CALLBACK_FUNCTION && callback == 0))
      return MMSYSERR_INVALFLAG;
    if (!PlayableFormat(*format)) return WAVERR_BADFORMAT;
    auto device = std::make_shared<Device>(
        api_, pcmName_, options_, *format,
        kind == CALLBACK_FUNCTION ? reinterpret_cast<WaveOutCallback>(callback) : nullptr, instance);
    if (const MMRESULT result = device->Start(device); result != MMSYSERR_NOERROR) return result;
    *handle = device->Handle();
    {
      std::lock_guard<std::mutex> hold(lock_);
      devices_.emplace(*handle, device);
    }
    device->Send(WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
  }

  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Device::Prepare);
  }
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Device::Unprepare);
  }
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Device::Write);
  }

  MMRESULT Reset(HWAVEOUT handle) override {
    std::shared_ptr<Device> device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    device->Reset();
    return MMSYSERR_NOERROR;
  }

  MMRESULT Close(HWAVEOUT handle) override {
    std::shared_ptr<Device> device;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = devices_.find(handle);
      if (it == devices_.end()) return MMSYSERR_INVALHANDLE;
      if (it->second->Queued()) return WAVERR_STILLPLAYING;
      device = std::move(it->second);
      devices_.erase(it);
    }
    device->Shutdown();
    device->Send(WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
  }

 private:
  // Opens and closes the PCM to see that it is there, and reads its name,
  // for a bounded time: a server that does not answer counts as no device.
  Probe ProbeDevice(bool withName) {
    // What a probe left behind uses outlives this backend: the table is static.
    const AlsaApi* api = &api_;
    std::optional<Probe> probe = WithinTime<Probe>(options_.startUpWait, [api, pcmName = pcmName_, withName] {
      Probe result;
      snd_pcm_t* pcm = nullptr;
      result.error = api->pcmOpen(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      if (result.error == 0) api->pcmClose(pcm);
      if (withName && (result.error == 0 || result.error == -EBUSY))
        result.name = DescribedDeviceName(*api, pcmName.c_str(),
                                          pcmName == "default" ? kDefaultDeviceName : DeviceNameFrom(pcmName.c_str()).c_str());
      return result;
    });
    if (probe) return *probe;
    Log("wave output: \"" + pcmName_ + "\" does not answer");
    return Probe{-ETIMEDOUT, {}};
  }

  std::shared_ptr<Device> Find(HWAVEOUT handle) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = devices_.find(handle);
    return it == devices_.end() ? nullptr : it->second;
  }

  MMRESULT WithHeader(HWAVEOUT handle, WAVEHDR* header, UINT size, MMRESULT (Device::*action)(WAVEHDR*)) {
    std::shared_ptr<Device> device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    return ((*device).*action)(header);
  }

  const std::string pcmName_;
  const AlsaApi& api_;
  const AlsaWaveOutOptions options_;
  std::mutex lock_;
  std::map<HWAVEOUT, std::shared_ptr<Device>> devices_;
};

}  // namespace

std::unique_ptr<WaveOutDevice> MakeAlsaWaveOut(std::string pcmName, const AlsaApi& api,
                                               AlsaWaveOutOptions options) {
  return std::make_unique<AlsaWaveOut>(std::move(pcmName), api, options);
}

}  // namespace platform
