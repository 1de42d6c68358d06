/*
 * Plays queued wave headers through ALSA behind a waveOut-style interface. Open validates the
 * format, sets up a PCM and gives it to a Stream, whose own thread takes headers from a queue and
 * writes them in pieces of at most a period. The caller's thread only changes flags and the queue
 * under the Stream's lock and then signals a condition variable. Finished headers come back
 * through the callback, which is called with no lock held so that it may queue more. The device
 * object maps handles to shared streams under a second lock, which is taken before a Stream's lock
 * and not after it.
 */
#include "AlsaWaveOut.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "AlsaApi.h"
#include "Log.h"

namespace platform {
namespace {

// Well under the 200 ms a writer of the buffer's other half may take.
constexpr unsigned kLatencyMicroseconds = 80000;
// How long the device thread waits for room before it looks again. Some
// plugins (pulse) do not always wake the wait when room appears, so this
// stays well under the buffer's length.
constexpr int kWaitMilliseconds = 10;

// The derived fields must agree with the basic ones: 44100 Hz, 16-bit stereo needs nBlockAlign 4
// and nAvgBytesPerSec 176400. A format that passes has a block of at least one byte, which the
// divisions in Stream::Run rely on.
bool PlayableFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= 1000 &&
         f.nSamplesPerSec <= 384000 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// The cut looks at the first byte to be dropped and steps back while that is a continuation byte.
// With a limit of 31 and a three-byte character at bytes 30 to 32, n goes from 31 to 30 and the
// whole character is left out.
void CopyName(const char* name, WAVEOUTCAPSA* caps) {
  size_t n = std::strlen(name);
  if (n > MAXPNAMELEN - 1) {
    n = MAXPNAMELEN - 1;
    // Never end inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(caps->szPname, name, n);
  caps->szPname[n] = '\0';
}

// Call with the stream's lock held; the prepared and loop flags stay as they were.
void MarkDone(WAVEHDR* header) { header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE; }

// One open device: a thread that feeds the queued headers into the PCM.
class Stream {
 public:
  Stream(snd_pcm_t* pcm, WORD blockAlign, WaveOutCallback callback, DWORD_PTR instance)
      : pcm_(pcm), blockAlign_(blockAlign), callback_(callback), instance_(instance) {
    snd_pcm_uframes_t buffer = 0;
    // The fallback must not be zero: Play caps each write at period_, so a zero would keep it from
    // ever writing a frame.
    if (snd_pcm_get_params(pcm_, &buffer, &period_) < 0 || period_ == 0) period_ = 1024;
    // Started last, because Run uses period_ and the other members at once.
    thread_ = std::thread([this] { Run(); });
  }

  ~Stream() { Shutdown(); }

  // Ends the device thread and closes the PCM; what ALSA still buffers is
  // dropped.
  void Shutdown() {
    {
      // Set under the lock so that the device thread cannot miss it between testing its condition
      // and going to sleep.
      std::lock_guard<std::mutex> hold(lock_);
      quitting_ = true;
    }
    wake_.notify_all();
    // Close calls Shutdown and the destructor calls it again; the second call stops here, so the
    // PCM is closed once.
    if (!thread_.joinable()) return;
    thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }

  void Send(UINT message, DWORD_PTR param) {
    if (callback_) callback_(Handle(), message, instance_, param, 0);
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
      // Only the pointer is queued, so the header and its data must stay valid until the header is
      // handed back. WHDR_INQUEUE also keeps one header from being in the queue twice.
      std::lock_guard<std::mutex> hold(lock_);
      if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
      if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
      header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
      header->lpNext = nullptr;
      queue_.push_back(header);
    }
    wake_.notify_all();
    return MMSYSERR_NOERROR;
  }

  // Returns after the device thread has dropped the sound and every WOM_DONE callback for the
  // cleared queue has returned. It waits for that thread, so it must not be called from a WOM_DONE
  // callback.
  void Reset() {
    std::unique_lock<std::mutex> hold(lock_);
    resetting_ = true;
    wake_.notify_all();
    wake_.wait(hold, [this] { return !resetting_; });
  }

  // True for the header now playing as well, since Run removes it only after its last pass is
  // written.
  bool Queued() {
    std::lock_guard<std::mutex> hold(lock_);
    return !queue_.empty();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return quitting_ || resetting_ || !queue_.empty(); });
      if (quitting_) return;
      if (resetting_) {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        FinishAll(hold);
        resetting_ = false;
        wake_.notify_all();
        continue;
      }
      WAVEHDR* header = queue_.front();
      // Whole frames only: with a block of 4, a buffer of 1002 bytes plays 1000. A length of zero
      // gives no frames and the header is finished at once.
      const DWORD length = header->dwBufferLength / blockAlign_ * blockAlign_;
      const char* data = header->lpData + offset_;
      const snd_pcm_uframes_t frames = (length - offset_) / blockAlign_;
      const bool resuming = idle_;
      idle_ = false;
      // Play may wait for room, so the lock is released to let Write and Reset get in meanwhile.
      hold.unlock();
      const snd_pcm_sframes_t played = frames ? Play(data, frames, resuming) : 0;
      hold.lock();
      // A reset came during Play. The count is dropped because FinishAll sets the offset back to
      // zero.
      if (resetting_) continue;
      if (played < 0) {
        Log(std::string("wave output: the device failed: ") + snd_strerror(static_cast<int>(played)));
        FinishAll(hold);
        continue;
      }
      offset_ += static_cast<DWORD>(played) * blockAlign_;
      if (offset_ < length) continue;
      offset_ = 0;
      const bool looped = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) ==
                          (WHDR_BEGINLOOP | WHDR_ENDLOOP);
      // dwLoops counts all passes: 3 plays the data three times, while 0 and 1 both play it once.
      // Only a header carrying both loop flags repeats.
      if (looped && ++loopsPlayed_ < header->dwLoops) continue;
      loopsPlayed_ = 0;
      queue_.pop_front();
      MarkDone(header);
      // Decided before the callback runs, so a header queued by the callback still counts as
      // following a gap. WOM_DONE means that ALSA has taken the last frame, not that it has been
      // heard.
      idle_ = queue_.empty();
      hold.unlock();
      Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
      hold.lock();
    }
  }

  // Hands every queued header back; called on the device thread, under lock.
  void FinishAll(std::unique_lock<std::mutex>& hold) {
    // Working from a copy lets the callbacks queue new headers while the lock is released; those
    // stay in the queue and play afterwards.
    std::vector<WAVEHDR*> done(queue_.begin(), queue_.end());
    queue_.clear();
    offset_ = 0;
    loopsPlayed_ = 0;
    idle_ = true;
    for (WAVEHDR* header : done) MarkDone(header);
    hold.unlock();
    for (WAVEHDR* header : done) Send(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    hold.lock();
  }

  // Writes what fits of `frames`; the frames written, or a negative error
  // when the device is lost. Only the device thread touches the PCM.
  snd_pcm_sframes_t Play(const char* data, snd_pcm_uframes_t frames, bool resuming) {
    // Running dry between headers is not a fault.
    if (resuming && snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) snd_pcm_prepare(pcm_);
    snd_pcm_sframes_t written = snd_pcm_avail_update(pcm_);
    // No room yet. The wait is short and returns zero frames, so that Run soon looks at the reset
    // and quit flags again.
    if (written == 0) {
      snd_pcm_wait(pcm_, kWaitMilliseconds);
      return 0;
    }
    // A period at most, and never more than the room reported: the pulse
    // plugin skips sound after a first write of more than a period.
    if (written > 0)
      written = snd_pcm_writei(pcm_, data,
                               std::min({frames, period_, static_cast<snd_pcm_uframes_t>(written)}));
    // The PCM is non-blocking, so -EAGAIN only means that nothing was taken this time.
    if (written >= 0 || written == -EAGAIN) return written < 0 ? 0 : written;
    const int error = static_cast<int>(written);
    // Handles underruns, suspends and interrupted calls; other errors come back negative and end
    // the queue. After a recovery the zero below makes Run offer the same frames again.
    if (snd_pcm_recover(pcm_, error, 1) < 0) return error;
    ++underruns_;
    Log("wave output: " + std::string(snd_strerror(error)) + ", recovered (" +
        std::to_string(underruns_) + " so far)");
    return 0;
  }

  snd_pcm_t* const pcm_;
  const WORD blockAlign_;
  const WaveOutCallback callback_;
  const DWORD_PTR instance_;

  std::mutex lock_;
  // Shared by the device thread and callers waiting in Reset, hence notify_all throughout.
  std::condition_variable wake_;
  std::deque<WAVEHDR*> queue_;
  DWORD offset_ = 0;       // bytes of the front header already handed to ALSA in this pass
  DWORD loopsPlayed_ = 0;  // passes of the front header completed
  bool idle_ = true;       // nothing queued since the last header ended
  bool resetting_ = false;
  bool quitting_ = false;
  snd_pcm_uframes_t period_ = 0;
  unsigned underruns_ = 0;  // device thread only
  std::thread thread_;
};

class AlsaWaveOut final : public WaveOutDevice {
 public:
  explicit AlsaWaveOut(std::string pcmName) : pcmName_(std::move(pcmName)) { RouteAlsaErrorsToLog(); }

  ~AlsaWaveOut() override {
    std::lock_guard<std::mutex> hold(lock_);
    streams_.clear();
  }

  UINT GetNumDevs() override {
    snd_pcm_t* pcm = nullptr;
    const int error = OpenPcm(&pcm);
    if (error == 0) snd_pcm_close(pcm);
    // A busy device exists even though it cannot be opened now, so it counts.
    return error == 0 || error == -EBUSY ? 1 : 0;
  }

  MMRESULT GetDevCaps(UINT device, WAVEOUTCAPSA* caps, UINT size) override {
    if (device != 0 && device != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
    snd_pcm_t* pcm = nullptr;
    const int error = OpenPcm(&pcm);
    if (error < 0 && error != -EBUSY) return MMSYSERR_NODRIVER;
    WAVEOUTCAPSA filled{};
    filled.wChannels = 2;
    if (pcm) {
      snd_pcm_info_t* info = nullptr;
      snd_pcm_info_alloca(&info);
      const char* name = snd_pcm_info(pcm, info) == 0 ? snd_pcm_info_get_name(info) : "";
      // Copied before the close, because the name from snd_pcm_name belongs to the PCM.
      CopyName(name && *name ? name : snd_pcm_name(pcm), &filled);
      snd_pcm_close(pcm);
    } else {
      // The device is busy and cannot be asked, so the configured name stands in.
      CopyName(pcmName_.c_str(), &filled);
    }
    *caps = filled;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override {
    if (!device || !format) return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    // Any flag outside the callback type is refused, and so are window, thread and event
    // callbacks.
    if ((flags & ~CALLBACK_TYPEMASK) != 0 || (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) ||
        (kind == CALLBACK_FUNCTION && callback == 0))
      return MMSYSERR_INVALFLAG;
    if (!PlayableFormat(*format)) return WAVERR_BADFORMAT;
    snd_pcm_t* pcm = nullptr;
    const int error = OpenPcm(&pcm);
    if (error == -EBUSY) return MMSYSERR_ALLOCATED;
    if (error < 0) return MMSYSERR_NODRIVER;
    const snd_pcm_format_t sampleFormat =
        format->wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format->nChannels,
                           format->nSamplesPerSec, 1, kLatencyMicroseconds) < 0) {
      // No Stream owns the PCM yet, so it is closed here; from the next step on Shutdown does it.
      snd_pcm_close(pcm);
      return WAVERR_BADFORMAT;
    }
    auto stream = std::make_shared<Stream>(
        pcm, format->nBlockAlign,
        kind == CALLBACK_FUNCTION ? reinterpret_cast<WaveOutCallback>(callback) : nullptr, instance);
    *device = stream->Handle();
    {
      // Registered before WOM_OPEN is sent, so the callback can already use the handle.
      std::lock_guard<std::mutex> hold(lock_);
      streams_.emplace(*device, stream);
    }
    stream->Send(WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
  }

  MMRESULT PrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Stream::Prepare);
  }
  MMRESULT UnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Stream::Unprepare);
  }
  MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override {
    return WithHeader(device, header, size, &Stream::Write);
  }

  MMRESULT Reset(HWAVEOUT device) override {
    std::shared_ptr<Stream> stream = Find(device);
    if (!stream) return MMSYSERR_INVALHANDLE;
    stream->Reset();
    return MMSYSERR_NOERROR;
  }

  MMRESULT Close(HWAVEOUT device) override {
    std::shared_ptr<Stream> stream;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = streams_.find(device);
      if (it == streams_.end()) return MMSYSERR_INVALHANDLE;
      if (it->second->Queued()) return WAVERR_STILLPLAYING;
      stream = std::move(it->second);
      streams_.erase(it);
    }
    // Outside the lock, since the thread being joined may be in a callback that needs it to look
    // up a handle. WOM_CLOSE follows the join, so no WOM_DONE can come after it.
    stream->Shutdown();
    stream->Send(WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
  }

 private:
  int OpenPcm(snd_pcm_t** pcm) {
    // Non-blocking mode makes a busy device fail with -EBUSY instead of waiting, and it stays in
    // force for the writes.
    return snd_pcm_open(pcm, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  }

  std::shared_ptr<Stream> Find(HWAVEOUT device) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = streams_.find(device);
    return it == streams_.end() ? nullptr : it->second;
  }

  MMRESULT WithHeader(HWAVEOUT device, WAVEHDR* header, UINT size,
                      MMRESULT (Stream::*action)(WAVEHDR*)) {
    // The shared pointer keeps the Stream alive through the action even if another thread closes
    // the handle meanwhile.
    std::shared_ptr<Stream> stream = Find(device);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    return ((*stream).*action)(header);
  }

  const std::string pcmName_;
  std::mutex lock_;
  std::map<HWAVEOUT, std::shared_ptr<Stream>> streams_;
};

}  // namespace

// Opens no PCM; a wrong name shows only when the device is counted, queried or opened.
std::unique_ptr<WaveOutDevice> MakeAlsaWaveOut(std::string pcmName) {
  return std::make_unique<AlsaWaveOut>(std::move(pcmName));
}

}  // namespace platform
