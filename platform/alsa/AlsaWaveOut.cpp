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
#include "DeviceClock.h"
#include "Log.h"
#include "Splice.h"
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

// The derived fields must agree with the basic ones: 44100 Hz, 16-bit stereo needs nBlockAlign 4
// and nAvgBytesPerSec 176400. A format that passes has a block of at least one byte, which the
// divisions in Stream::Run rely on.
bool PlayableFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= 1000 &&
         f.nSamplesPerSec <= 384000 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Call with the stream's lock held; the prepared and loop flags stay as they were.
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
// Without a thread there is no result: the work is never run unbounded here
// (the pulse plugin would itself need a thread, and wait for it for ever).
template <class Result>
std::optional<Result> WithinTime(milliseconds limit, std::function<Result()> work, bool* started) {
  struct Shared {
    std::mutex lock;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto shared = std::make_shared<Shared>();
  std::thread thread;
  *started = StartThread(thread, [shared, work] {
    Result result = work();
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->result = std::move(result);
    shared->done.notify_all();
  });
  if (!*started) return std::nullopt;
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
        bits_(format.wBitsPerSample),
        channels_(format.nChannels),
        rate_(format.nSamplesPerSec),
        callback_(callback),
        instance_(instance),
        out_(api, pcmName),
        deviceClock_(ClockOptions(format.nSamplesPerSec)) {
    pcmFormat_.sample = format.wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    pcmFormat_.channels = format.nChannels;
    pcmFormat_.rate = format.nSamplesPerSec;
    pcmFormat_.latencyUs = options.latencyUs;
    pcmFormat_.periodsPerWake = options.periodsPerWake;
    spliceAt_ = std::max<int64_t>(1, options.spliceAt.count() * int64_t(rate_) / 1000);
    searchRadius_ = std::clamp<int64_t>(options.spliceSearch.count() * int64_t(rate_) / 1000, 1, spliceAt_ - 1);
    matchWindow_ = std::max<int64_t>(16, searchRadius_ / 2);
  }

  HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }

  // The callback runs for one message at a time, whichever thread sends it.
  void Send(UINT message, DWORD_PTR param) {
    std::lock_guard<std::mutex> hold(callbackLock_);
    SendLocked(message, param);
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
    // The device thread still reads a queued header and its data.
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

  // Returns at once: from here on nothing reads the headers' memory, every
  // header has been handed back, and the device thread drops what ALSA still
  // holds when it next runs. No message of the device thread comes after it.
  void Reset() {
    std::lock_guard<std::mutex> sending(callbackLock_);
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
    for (WAVEHDR* header : done) SendLocked(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  }

  // True for the header now playing as well, since Run removes it only after its last pass is
  // written.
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
  static DeviceClock::Options ClockOptions(unsigned rate) {
    DeviceClock::Options o;
    o.nominalRate = rate;
    return o;
  }

  void SendLocked(UINT message, DWORD_PTR param) {
    if (callback_) callback_(Handle(), message, instance_, param, 0);
  }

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
    LogDetail("wave output: " + std::to_string(steps_) + " wakes, " + std::to_string(splices_) +
              " splices, " + std::to_string(out_.Counts().underruns.load()) + " underruns");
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
    // What ALSA holds at most: the latency asked for, or less when the
    // device gave a smaller buffer.
    fill_ = std::min<int64_t>(buffer, int64_t(options_.latencyUs) * rate_ / 1000000);
    readAhead_ = int64_t(options_.latencyUs) * rate_ / 1000000 + tolerance_;
    if (clockPeriod_ != period_) {
      // A device hands out room a period or two at a time. What the clock
      // has learned is kept across streams of the same set-up.
      DeviceClock::Options clock = ClockOptions(rate_);
      clock.stallFrames = clock.burstFrames = double(std::max<int64_t>(2 * period_, rate_ / 20));
      deviceClock_ = DeviceClock(clock);
      clockPeriod_ = period_;
    }
    unpaced_ = out_.UnpacedByKind();
  }

  // A stream that starts from nothing: a new one, or one prepared again.
  void NewStream(Clock::time_point now) {
    written_ = 0;
    played_.clear();
    fade_.clear();
    deviceClock_.Restart(now);
    heldSomething_ = now;
    writtenWhenHeld_ = 0;
  }

  // A device that holds nothing of what it is given, wake after wake, takes
  // it faster than it can play: it is not paced by a clock (a file, the null
  // device behind another name). A paced one holds nothing only for a moment
  // (a server filling its own buffer at a start, or catching up).
  void FindUnpaced(Clock::time_point now, int64_t queued) {
    if (unpaced_) return;
    if (queued > 0) {
      heldSomething_ = now;
      writtenWhenHeld_ = written_;
      return;
    }
    if (now - heldSomething_ < milliseconds(500) || written_ - writtenWhenHeld_ < 2 * fill_) return;
    LogDetail("wave output: the device takes more than real time; it is fed on the clock");
    unpaced_ = true;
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
      played_.clear();
      fade_.clear();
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
    NewStream(now);
    if (lost_) LogDetail("wave output: the sound device is back");
    lost_ = false;
    return true;
  }

  void Lose(int error, Clock::time_point now) {
    pending_.clear();
    played_.clear();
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
    {
      std::lock_guard<std::mutex> sending(callbackLock_);
      std::vector<WAVEHDR*> done;
      {
        std::lock_guard<std::mutex> hold(lock_);
        freshStart_ = false;
        const int64_t behind = ClockFrame(now) - handed_;
        if (behind > 0) Take(uint64_t(behind), nullptr, done);
      }
      SendDoneLocked(done);
    }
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
    deviceClock_.Feed(now, written_ - queued);
    FindUnpaced(now, queued);
    const int64_t pendingFrames = int64_t(pending_.size() / blockAlign_);
    const bool room = avail >= wake_ || (filling_ && avail > 0);
    int64_t early = 0;  // frames to wait for on the clock before taking more
    {
      std::lock_guard<std::mutex> sending(callbackLock_);
      std::vector<WAVEHDR*> done;
      {
        std::lock_guard<std::mutex> hold(lock_);
        // What ALSA still holds of the last header plays before this start.
        if (std::exchange(freshStart_, false)) start_ += FramesTime(queued + pendingFrames);
        if (pending_.empty() && room) early = TakeNext(now, avail, queued, done);
      }
      SendDoneLocked(done);
    }
    if (!pending_.empty() && room) {
      const snd_pcm_uframes_t frames = std::min<snd_pcm_uframes_t>(pending_.size() / blockAlign_, avail);
      const snd_pcm_sframes_t written = out_.Write(pending_.data(), frames);
      if (written < 0) {
        Recover(int(written), now);
        return;
      }
      written_ += written;
      pending_.erase(pending_.begin(), pending_.begin() + long(size_t(written) * blockAlign_));
      filling_ = written > 0;
      // Full now, or nothing taken although it said it had room: asking
      // again before a wake's worth has played costs a round in the plugin
      // for nothing.
      if (written == 0 || snd_pcm_sframes_t(written) == avail) {
        filling_ = false;
        Sleep(Milliseconds(written == 0 ? period_ : wake_));
      }
      return;
    }
    if (early > 0) {
      Sleep(Milliseconds(early));
      return;
    }
    filling_ = false;
    Sleep(Milliseconds(std::max<int64_t>(wake_ - avail, period_ / 4)));
  }

  // Under lock_, with ALSA's room `avail` and nothing pending: puts the next
  // frames into pending_, moving the read position first where the device
  // has drifted from the clock. Returns the frames to wait for on the clock
  // before there is anything to take (0: taken).
  int64_t TakeNext(Clock::time_point now, int64_t avail, int64_t queued, std::vector<WAVEHDR*>& done) {
    if (queue_.empty()) {
      // The last header is taken; the clock has still to play it out.
      return std::max<int64_t>(1, handed_ - ClockFrame(now));
    }
    const int64_t clock = ClockFrame(now);
    int64_t frames = 0;
    if (unpaced_) {
      // Kept a fill ahead of the clock, as a card's buffer would be.
      frames = std::min(avail, clock + fill_ - handed_);
    } else {
      // The next frame written is heard once the device has taken what is
      // before it; a device playing on the clock since the start plays
      // `wanted` then. Where the read position strays from that, it moves
      // to where the sound matches itself.
      // Only a device that holds some of what it was given can be ahead of
      // it; one that holds nothing has just taken a burst.
      const int64_t wanted = ClockFrame(deviceClock_.TimeOf(double(written_)));
      const int64_t off = wanted - handed_;
      if (off >= spliceAt_ || handed_ < clock - tolerance_ || (off <= -spliceAt_ && queued > 0))
        Splice(off, clock, done);
      frames = std::min(avail, clock + readAhead_ - handed_);
    }
    const int64_t least = std::min<int64_t>(avail, period_);
    if (frames < least) return least - std::max<int64_t>(frames, 0);
    pending_.resize(size_t(frames) * blockAlign_);
    const uint64_t taken = Take(uint64_t(frames), pending_.data(), done);
    pending_.resize(size_t(taken) * blockAlign_);
    if (!fade_.empty()) {
      CrossFade(fade_.data(), pending_.data(), std::min(fade_.size(), pending_.size()) / blockAlign_, bits_, channels_);
      fade_.clear();
    }
    Remember(pending_.data(), int64_t(taken));
    return 0;
  }

  // Under lock_: moves the read position about `off` frames, to where the
  // frames before it best match what was played last, within the memory
  // that may be read (the pass being played and on). Where the match is not
  // exact and the sound as it would have gone on may still be read, that is
  // kept for a cross-fade into the frames taken next.
  void Splice(int64_t off, int64_t clock, std::vector<WAVEHDR*>& done) {
    const int64_t window = int64_t(played_.size() / blockAlign_);
    // Back as far as the front header reaches, forward as far as the clock
    // allows reading; the compared frames lie within both.
    const int64_t back = int64_t(passesPlayed_) * int64_t(FrontFrames()) + int64_t(offset_);
    const int64_t lowest = std::max({off - searchRadius_, window - back, clock - tolerance_ + window - handed_});
    const int64_t highest = std::min(off + searchRadius_, clock + readAhead_ - handed_);
    int64_t move = off;
    fade_.clear();
    if (window > 0 && lowest <= highest) {
      std::vector<char> around(size_t(highest - lowest + window) * blockAlign_);
      const int64_t got = Peek(lowest - window, int64_t(around.size() / blockAlign_), around.data());
      if (got >= window) {
        SamplesOf(played_.data(), size_t(window), bits_, channels_, playedSamples_);
        SamplesOf(around.data(), size_t(got), bits_, channels_, aroundSamples_);
        const SpliceChoice choice =
            BestSplice(playedSamples_, aroundSamples_, channels_, lowest, lowest + got - window, off);
        move = choice.offset;
        const int64_t fade = std::min(searchRadius_, clock + readAhead_ - handed_);
        if (choice.mismatch > 0 && handed_ >= clock - tolerance_ && fade > 0) {
          fade_.resize(size_t(fade) * blockAlign_);
          fade_.resize(size_t(Peek(0, fade, fade_.data())) * blockAlign_);
        }
      }
    } else if (off < 0) {
      move = std::max(off, -back);
    }
    if (move == 0) return;
    Move(move, done);
    ++splices_;
  }

  // Keeps the last frames handed, for matching a splice against.
  void Remember(const char* frames, int64_t count) {
    const size_t keep = size_t(matchWindow_) * blockAlign_;
    const size_t bytes = size_t(count) * blockAlign_;
    if (bytes >= keep) {
      played_.assign(frames + bytes - keep, frames + bytes);
      return;
    }
    played_.insert(played_.end(), frames, frames + bytes);
    if (played_.size() > keep) played_.erase(played_.begin(), played_.begin() + long(played_.size() - keep));
  }

  void Recover(int error, Clock::time_point now) {
    filling_ = false;
    const int result = out_.Recover(error);
    if (result != 0) {
      Lose(result, now);
      return;
    }
    // A stream replaced or prepared again starts from nothing.
    if (out_.Queued() == 0 && out_.IsOpen()) NewStream(now);
  }

  // With callbackLock_ held and lock_ not.
  void SendDoneLocked(const std::vector<WAVEHDR*>& done) {
    for (WAVEHDR* header : done) SendLocked(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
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

  uint64_t FrontFrames() const { return queue_.empty() ? 0 : queue_.front()->dwBufferLength / blockAlign_; }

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
  // the header being played, whose memory is still the device's.
  void Move(int64_t frames, std::vector<WAVEHDR*>& done) {
    if (frames > 0) {
      Take(uint64_t(frames), nullptr, done);
      return;
    }
    const uint64_t perPass = FrontFrames();
    if (perPass == 0) return;
    const uint64_t at = passesPlayed_ * perPass + offset_;
    const uint64_t back = std::min<uint64_t>(uint64_t(-frames), at);
    passesPlayed_ = (at - back) / perPass;
    offset_ = (at - back) % perPass;
    handed_ -= int64_t(back);
  }

  // Copies up to `count` frames from `from` frames after the read position
  // (before it when negative, within the header being played) into `out`,
  // as the device would play them, without moving; the frames copied.
  int64_t Peek(int64_t from, int64_t count, char* out) const {
    if (queue_.empty()) return 0;
    int64_t at = int64_t(passesPlayed_ * FrontFrames() + offset_) + from;
    if (at < 0) return 0;
    int64_t copied = 0;
    for (const WAVEHDR* header : queue_) {
      const int64_t perPass = header->dwBufferLength / blockAlign_;
      const int64_t span = perPass * int64_t(Passes(header));
      while (copied < count && at < span) {
        const int64_t within = at % perPass;
        const int64_t n = std::min(count - copied, perPass - within);
        ReadAsDevice(out + copied * blockAlign_, header->lpData + within * blockAlign_, size_t(n) * blockAlign_);
        copied += n;
        at += n;
      }
      if (copied == count) break;
      at -= span;
    }
    return copied;
  }

  const AlsaWaveOutOptions options_;
  const std::string pcmName_;
  const WORD blockAlign_;
  const WORD bits_;
  const WORD channels_;
  const DWORD rate_;
  const WaveOutCallback callback_;
  const DWORD_PTR instance_;
  PcmFormat pcmFormat_;
  Waker waker_;  // ends the device thread's sleep
  std::thread thread_;  // the caller's

  // Taken before lock_ by whatever sends messages, so that they never
  // overlap and none of the device thread's comes after a reset.
  std::mutex callbackLock_;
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
  DeviceClock deviceClock_;
  int64_t period_ = 1, wake_ = 1, clockPeriod_ = 0;
  int64_t tolerance_ = 1;  // how far reads may stray behind the clock
  int64_t fill_ = 1;       // the most ALSA is given to hold
  int64_t readAhead_ = 1;  // how far ahead of the clock header memory is read
  int64_t spliceAt_ = 1, searchRadius_ = 1, matchWindow_ = 16;
  bool unpaced_ = false;
  Clock::time_point heldSomething_;  // when the device last held some of what it was given
  int64_t writtenWhenHeld_ = 0;
  int64_t written_ = 0;        // frames written to the stream since it started
  std::vector<char> pending_;  // taken from the queue, not yet taken by ALSA
  std::vector<char> played_;   // the last frames taken, for matching a splice
  std::vector<char> fade_;     // the sound as it would have gone on, to fade out of
  std::vector<int32_t> playedSamples_, aroundSamples_;
  bool filling_ = false;       // writing until ALSA's buffer is full again
  bool lost_ = false;
  Clock::time_point nextOpen_;
  uint64_t steps_ = 0, splices_ = 0;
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
    bool started = false;
    std::optional<Probe> probe = WithinTime<Probe>(options_.startUpWait, [api, pcmName = pcmName_, withName] {
      Probe result;
      snd_pcm_t* pcm = nullptr;
      result.error = api->pcmOpen(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      if (result.error == 0) api->pcmClose(pcm);
      if (withName && (result.error == 0 || result.error == -EBUSY))
        result.name = DescribedDeviceName(*api, pcmName.c_str(),
                                          pcmName == "default" ? kDefaultDeviceName : DeviceNameFrom(pcmName.c_str()).c_str());
      return result;
    }, &started);
    if (probe) return *probe;
    if (!started) return Probe{-EAGAIN, {}};  // the refusal is logged where it happened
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
