// Test double of the wave output device. With a FakeClock it plays like a
// real device: from the moment a header is written it reads the header's
// memory in place, one frame per 1/rate s of the clock, looping as the flags
// say, and keeps every sample it played (first channel, 16-bit formats) with
// the device frame at which each stretch of playing began. It records every
// call in a CallLog and can be told to refuse any step.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "CallLog.h"
#include "FakeClock.h"
#include "WaveOut.h"

namespace platform::testing {

// Keeps a queue of caller-owned headers and a frame counter that moves only when the clock's
// listener calls Pass. The device must be open and the header prepared before Write takes it; Pass
// then plays the front header up to the new time and drops it at its end, while Reset empties the
// queue at once. lock_ guards the format, queue, counters and samples. It is not recursive, so it
// is never held while Check, IsOpen or the callback runs.
class FakeWaveOut final : public WaveOutDevice {
 public:
  // A stretch of uninterrupted playing: played[firstSample...] began at
  // device frame `startFrame` (frame n plays at n * 1000 / rate ms).
  struct Stretch {
    // Counted from the clock's start, not from Open: at 44100 Hz a stretch that began at 10 ms has
    // 441 here.
    int64_t startFrame;
    size_t firstSample;
  };

  // The listener keeps a raw pointer to this object and FakeClock cannot drop a listener, so the
  // clock must not move once the device is gone. Without a clock nothing calls Pass, and a written
  // header stays queued until Reset.
  explicit FakeWaveOut(FakeClock* clock = nullptr, CallLog* log = nullptr) : log_(log) {
    if (clock)
      clock->AddListener([this](int64_t from, int64_t to, bool skipped) { Pass(from, to, skipped); });
  }

  // What the device reports and refuses.
  UINT devices = 1;
  bool capsFail = false;
  std::string deviceName = "Test device";
  MMRESULT openResult = MMSYSERR_NOERROR;
  MMRESULT prepareResult = MMSYSERR_NOERROR;
  MMRESULT writeResult = MMSYSERR_NOERROR;
  // When false, played_ gets nothing, but positions, stretches and WOM_DONE go on as usual.
  bool keepSamples = true;

  std::vector<int16_t> Played() const {
    std::lock_guard<std::mutex> hold(lock_);
    return played_;
  }
  std::vector<Stretch> Stretches() const {
    std::lock_guard<std::mutex> hold(lock_);
    return stretches_;
  }
  bool Playing() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !queue_.empty();
  }
  // Frame of the playing header that plays next, or -1 while idle.
  int64_t Position() const {
    std::lock_guard<std::mutex> hold(lock_);
    // With start_ 441, frame_ 1000 and 250 frames per pass, 559 frames have played: this gives 59
    // and PassesPlayed gives 2.
    return queue_.empty() ? -1 : (frame_ - start_) % FramesPerPass(queue_.front());
  }
  // Passes of the playing header completed.
  int64_t PassesPlayed() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queue_.empty() ? 0 : (frame_ - start_) / FramesPerPass(queue_.front());
  }
  bool IsOpen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return open_;
  }
  WAVEFORMATEX Format() const {
    std::lock_guard<std::mutex> hold(lock_);
    return format_;
  }

  UINT GetNumDevs() override {
    Record("waveOutGetNumDevs");
    return devices;
  }

  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    Record("waveOutGetStreamDevCapsA " + std::to_string(device) + " " + std::to_string(size));
    // Valid identifiers run from 0 to devices - 1, so setting devices to 0 refuses them all.
    if (capsFail || device >= devices) return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
    *caps = WAVEOUTCAPSA{};
    // The struct was just zeroed and at most MAXPNAMELEN - 1 characters are copied, so a longer
    // name is cut and still ends in a null.
    std::strncpy(caps->szPname, deviceName.c_str(), MAXPNAMELEN - 1);
    caps->wChannels = 2;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override {
    Record("waveOutOpen " + std::to_string(deviceId) + " " + Describe(format) + " instance " +
           std::to_string(instance) + ((flags & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION ? " function" : ""));
    // The preset refusal comes before the argument checks and leaves the state of an earlier open
    // as it was.
    if (openResult) return openResult;
    if (!device || !format) return MMSYSERR_INVALPARAM;
    {
      std::lock_guard<std::mutex> hold(lock_);
      open_ = true;
      format_ = *format;
      // For any other callback type the pointer is stored as null, and Send then does nothing.
      callback_ = (flags & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION
                      ? reinterpret_cast<WaveOutCallback>(callback)
                      : nullptr;
      instance_ = instance;
    }
    *device = Handle();
    // Sent once the lock is free and the handle is stored, so the callback can already use the
    // device.
    Send(WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
  }

  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    Record("waveOutPrepareHeader " + Describe(header, size));
    if (MMRESULT bad = Check(device, header, size)) return bad;
    // A bad handle or header is reported ahead of the preset refusal; Write keeps the same order.
    if (prepareResult) return prepareResult;
    std::lock_guard<std::mutex> hold(lock_);
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  }

  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    Record("waveOutUnprepareHeader " + Describe(header, size));
    if (MMRESULT bad = Check(device, header, size)) return bad;
    std::lock_guard<std::mutex> hold(lock_);
    // A queued header is still read by Pass, so it has to finish or be reset before it can be
    // unprepared.
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    Record("waveOutWrite " + Describe(header, size));
    if (MMRESULT bad = Check(device, header, size)) return bad;
    if (writeResult) return writeResult;
    std::lock_guard<std::mutex> hold(lock_);
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // WHDR_PREPARED stays set when a header finishes, so the same header can be written again
    // without preparing it anew.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // Tested before the push: a header begins now only on an idle device, otherwise Pass begins it
    // when the one ahead ends.
    if (queue_.empty()) Begin();
    queue_.push_back(header);
    return MMSYSERR_NOERROR;
  }

  MMRESULT Reset(HWAVEOUT device) override {
    Record("waveOutReset");
    if (device != Handle() || !IsOpen()) return MMSYSERR_INVALHANDLE;
    std::deque<WAVEHDR*> done;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Taking the whole queue under the lock makes the device idle before any callback runs;
      // frame_ stays, since clock time has not moved.
      done.swap(queue_);
      for (WAVEHDR* header : done) MarkDone(header);
    }
    for (WAVEHDR* header : done) Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    return MMSYSERR_NOERROR;
  }

  MMRESULT Close(HWAVEOUT device) override {
    Record("waveOutClose");
    if (device != Handle() || !IsOpen()) return MMSYSERR_INVALHANDLE;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Queued headers block closing, so callers reset first or wait for the last header to end.
      if (!queue_.empty()) return WAVERR_STILLPLAYING;
      open_ = false;
    }
    // Close leaves callback_ and instance_ in place, which is why this message still reaches the
    // callback.
    Send(WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
  }

 private:
  HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }

  // A buffer of 1000 bytes with block align 4 holds 250 frames; a partial frame at the end is
  // dropped. An align of 0 counts as 2 bytes.
  int64_t FramesPerPass(const WAVEHDR* header) const {
    return header->dwBufferLength / (format_.nBlockAlign ? format_.nBlockAlign : 2);
  }
  int64_t Passes(const WAVEHDR* header) const {
    // Looping needs both flags on this one header; dwLoops is the total number of passes, and 0 or
    // 1 both mean one.
    const bool looped = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) ==
                        (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    return looped && header->dwLoops > 1 ? header->dwLoops : 1;
  }
  static void MarkDone(WAVEHDR* header) {
    header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
  }

  // Under lock: the front header starts playing at the current frame.
  void Begin() {
    start_ = frame_;
    stretches_.push_back(Stretch{frame_, played_.size()});
  }

  void Pass(int64_t, int64_t to, bool skipped) {
    std::vector<WAVEHDR*> done;
    {
      std::lock_guard<std::mutex> hold(lock_);
      const int64_t rate = format_.nSamplesPerSec ? format_.nSamplesPerSec : 44100;
      // Computed from absolute time, so rounding does not add up: at 44100 Hz, 1 ms gives 44
      // frames and 10 ms gives 441, not 440.
      const int64_t target = to * rate / 1000;
      // One clock step can span several headers. With target 441, a header of 100 frames and 3
      // loops begun at 0 ends at 300, and the next one plays the remaining 141.
      while (!queue_.empty() && frame_ < target) {
        WAVEHDR* header = queue_.front();
        const int64_t perPass = FramesPerPass(header);
        const int64_t end = start_ + perPass * Passes(header);
        const int64_t until = std::min(target, end);
        if (keepSamples && !skipped) {
          // Samples are read only now, so changes made to the buffer after Write are heard if they
          // come before their frame plays. Frames are interleaved: in stereo, frame 5 takes
          // samples[10].
          const auto* samples = reinterpret_cast<const int16_t*>(header->lpData);
          const int64_t step = format_.nChannels ? format_.nChannels : 1;
          for (int64_t f = frame_; f < until; ++f)
            played_.push_back(samples[((f - start_) % perPass) * step]);
        }
        // Skipped frames advance the position too but leave no samples in played_.
        frame_ = until;
        if (frame_ == end) {
          queue_.pop_front();
          MarkDone(header);
          done.push_back(header);
          // frame_ equals the old header's end here, so the next one follows without a gap.
          if (!queue_.empty()) Begin();
        }
      }
      // Keeps an idle device in step with the clock, so that a later Write begins at the current
      // time.
      frame_ = target;
    }
    // The callbacks run after the whole step, so a header written from one into an empty queue
    // begins at target, not at the frame where the last header ended.
    for (WAVEHDR* header : done) Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  }

  MMRESULT Check(HWAVEOUT device, WAVEHDR* header, UINT size) {
    if (device != Handle() || !IsOpen()) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
  }

  // Copies the callback under the lock but calls it outside, because it may call Write or Reset,
  // which take the same lock.
  void Send(UINT message, DWORD_PTR param) {
    WaveOutCallback callback;
    DWORD_PTR instance;
    {
      std::lock_guard<std::mutex> hold(lock_);
      callback = callback_;
      instance = instance_;
    }
    if (callback) callback(Handle(), message, instance, param, 0);
  }

  // Device methods log before their checks, so refused calls appear too, with the header flags as
  // they were on entry.
  void Record(std::string call) {
    if (log_) log_->Add(std::move(call));
  }
  static std::string Describe(const WAVEFORMATEX* f) {
    if (!f) return "no format";
    return "tag " + std::to_string(f->wFormatTag) + " " + std::to_string(f->nChannels) + "ch " +
           std::to_string(f->nSamplesPerSec) + "Hz " + std::to_string(f->nAvgBytesPerSec) +
           "B/s align " + std::to_string(f->nBlockAlign) + " " + std::to_string(f->wBitsPerSample) +
           "bit cb " + std::to_string(f->cbSize);
  }
  static std::string Describe(const WAVEHDR* h, UINT size) {
    if (!h) return "no header";
    return std::to_string(h->dwBufferLength) + " bytes flags " + std::to_string(h->dwFlags) +
           " loops " + std::to_string(h->dwLoops) + " size " + std::to_string(size);
  }

  CallLog* log_;
  mutable std::mutex lock_;
  bool open_ = false;
  WAVEFORMATEX format_{};
  WaveOutCallback callback_ = nullptr;
  DWORD_PTR instance_ = 0;
  // Pointers to the callers' headers, which must stay alive with their data until WHDR_DONE is
  // set.
  std::deque<WAVEHDR*> queue_;
  int64_t frame_ = 0;  // device frames since the clock's start
  int64_t start_ = 0;  // device frame at which the front header began
  std::vector<int16_t> played_;
  std::vector<Stretch> stretches_;
};

}  // namespace platform::testing
