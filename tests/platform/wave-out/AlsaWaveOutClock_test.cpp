// The ALSA wave output against a stand-in for the PCM calls that plays on
// the real clock and can stall, run dry, vanish or stop answering: the frame
// each write hands over is the one a device playing since the header's write
// plays when it is heard; the calls of the caller never wait for the device;
// a lost device is reported once, reopened once a second and followed again.
//
// Headers hold their own frame numbers, so every frame heard tells where the
// device read it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "Log.h"
#include "Threads.h"
#include "alsa/CapturedLog.h"
#include "alsa/Watchdog.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned kRate = 8000;
constexpr snd_pcm_uframes_t kBuffer = 800;  // 100 ms
constexpr snd_pcm_uframes_t kPeriod = 200;  // 25 ms
constexpr WAVEFORMATEX kMono16 = {WAVE_FORMAT_PCM, 1, kRate, 2 * kRate, 2, 16, 0};

double SecondsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// One stream as a device or a sound server plays it: it starts with the first
// write and then takes frames at its own rate on the clock (which may run off
// the system's, and may come a chunk at a time), unless stalled.
struct FakeStream {
  std::vector<int16_t> frames;  // every frame written, by position (channels interleaved)
  unsigned channels = 1;
  double ratio = 1;             // the device's clock against the system's
  int64_t chunk = 1;            // it takes room this many frames at a time
  bool started = false;
  bool stalled = false;
  Clock::time_point since;  // when hw was hwAt and the current rate began
  int64_t hwAt = 0;
  int64_t dry = 0;          // the most frames it wanted that were not there
  // Where the rate changed: from each point's time on, frames are taken from
  // its hw position at the rate, or not at all while stalled.
  struct Turn {
    Clock::time_point at;
    int64_t hw;
    bool stalled;
  };
  std::vector<Turn> turns;
  // Each write: when, its first frame's position and its length.
  struct Written {
    Clock::time_point at;
    int64_t first, count;
  };
  std::vector<Written> writes;

  int64_t Appl() const { return int64_t(frames.size() / channels); }
  double Rate() const { return kRate * ratio; }
  int64_t Hw(Clock::time_point now) {
    if (!started || stalled) return hwAt;
    const int64_t wants = hwAt + int64_t(SecondsSince(since, now) * Rate()) / chunk * chunk;
    dry = std::max(dry, wants - Appl());
    return std::min(wants, Appl());
  }
  void Turn(Clock::time_point now, bool stall) {
    hwAt = Hw(now);
    since = now;
    stalled = stall;
    turns.push_back({now, hwAt, stall});
  }
  // When position `p` was (or will be) heard.
  Clock::time_point HeardAt(int64_t p) const {
    for (size_t i = turns.size(); i-- > 0;) {
      if (turns[i].hw > p || turns[i].stalled) continue;
      return turns[i].at + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(double(p - turns[i].hw) / Rate()));
    }
    return Clock::time_point::max();
  }
  int16_t Sample(int64_t p, unsigned channel) const { return frames[size_t(p) * channels + channel]; }
};

// The device behind the stand-in calls; a test scripts its faults.
struct FakePcm {
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::unique_ptr<FakeStream>> streams;
  bool paced = true;       // false: takes every frame at once, as a file does
  double ratio = 1;        // new streams' clock against the system's
  int64_t chunk = 1;       // new streams take room this many frames at a time
  bool refuseWrites = false;  // writes take nothing (-EAGAIN) although there is room
  bool server = true;      // a sound server's plugin: a pause keeps the stream open
  int openError = 0;       // opens fail with this while set
  int lostError = 0;       // every call on an open stream fails with this while set
  bool holdOpen = false, holdDrop = false, holdClose = false, holdPrepare = false;  // such calls wait for release
  std::deque<int> availFaults;
  int opens = 0, closes = 0, drops = 0;
  int held = 0;       // calls that waited for a release
  int hintLists = 0;  // read and released
  int64_t calls = 0;  // on open streams
  std::vector<Clock::time_point> openTimes;
  struct Hint {
    const char* name;
    const char* description;
  };
  std::vector<Hint> hints;

  FakeStream& Of(snd_pcm_t* pcm) { return *reinterpret_cast<FakeStream*>(pcm); }
  void Hold(std::unique_lock<std::mutex>& l, bool FakePcm::*flag) {
    if (this->*flag) ++held;
    changed.wait(l, [&] { return !(this->*flag); });
  }
  void Release(bool FakePcm::*flag) {
    std::lock_guard<std::mutex> l(m);
    this->*flag = false;
    changed.notify_all();
  }
  int OpenStreams() {
    std::lock_guard<std::mutex> l(m);
    return opens - closes;
  }
};

FakePcm* fake = nullptr;

const AlsaApi& FakeApi() {
  static const AlsaApi api{
      [](snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int) {
        std::unique_lock<std::mutex> l(fake->m);
        fake->Hold(l, &FakePcm::holdOpen);
        fake->openTimes.push_back(Clock::now());
        if (fake->openError) return fake->openError;
        ++fake->opens;
        fake->streams.push_back(std::make_unique<FakeStream>());
        fake->streams.back()->ratio = fake->ratio;
        fake->streams.back()->chunk = fake->chunk;
        *pcm = reinterpret_cast<snd_pcm_t*>(fake->streams.back().get());
        return 0;
      },
      [](snd_pcm_t*) {
        std::unique_lock<std::mutex> l(fake->m);
        fake->Hold(l, &FakePcm::holdClose);
        ++fake->closes;
        fake->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t, unsigned channels, unsigned rate, int,
         unsigned) {
        EXPECT_EQ(format, SND_PCM_FORMAT_S16_LE);
        EXPECT_EQ(rate, kRate);
        std::lock_guard<std::mutex> l(fake->m);
        fake->Of(pcm).channels = channels;
        return 0;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
        *buffer = kBuffer;
        *period = kPeriod;
        return 0;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t) { return 0; },
      [](snd_pcm_t*) { return fake->server ? SND_PCM_TYPE_IOPLUG : SND_PCM_TYPE_HW; },
      [](snd_pcm_t* pcm) -> snd_pcm_sframes_t {
        std::lock_guard<std::mutex> l(fake->m);
        ++fake->calls;
        if (fake->lostError) return fake->lostError;
        if (!fake->availFaults.empty()) {
          const int fault = fake->availFaults.front();
          fake->availFaults.pop_front();
          return fault;
        }
        FakeStream& s = fake->Of(pcm);
        if (!fake->paced) return kBuffer;
        const int64_t queued = s.Appl() - s.Hw(Clock::now());
        return snd_pcm_sframes_t(kBuffer) - queued;
      },
      [](snd_pcm_t* pcm, const void* data, snd_pcm_uframes_t size) -> snd_pcm_sframes_t {
        std::lock_guard<std::mutex> l(fake->m);
        ++fake->calls;
        if (fake->lostError) return fake->lostError;
        FakeStream& s = fake->Of(pcm);
        const Clock::time_point now = Clock::now();
        const int64_t room = fake->paced ? int64_t(kBuffer) - (s.Appl() - s.Hw(now)) : int64_t(size);
        const auto n = std::min<int64_t>(room, int64_t(size));
        if (n <= 0 || fake->refuseWrites) return -EAGAIN;
        const auto* frames = static_cast<const int16_t*>(data);
        s.writes.push_back({now, s.Appl(), n});
        s.frames.insert(s.frames.end(), frames, frames + n * s.channels);
        if (!s.started) {
          s.started = true;
          s.since = now;
          s.turns.push_back({now, 0, false});
        }
        return snd_pcm_sframes_t(n);
      },
      [](snd_pcm_t*) {
        std::unique_lock<std::mutex> l(fake->m);
        fake->Hold(l, &FakePcm::holdPrepare);
        return 0;
      },
      [](snd_pcm_t* pcm) {
        std::unique_lock<std::mutex> l(fake->m);
        fake->Hold(l, &FakePcm::holdDrop);
        ++fake->drops;
        FakeStream& s = fake->Of(pcm);
        s.frames.resize(size_t(s.Hw(Clock::now())) * s.channels);
        s.Turn(Clock::now(), true);
        fake->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t*) { return 0; },
      [](snd_pcm_t*, snd_pcm_sframes_t* delay) {
        *delay = 0;
        return 0;
      },
      [](snd_pcm_t*) { return 0; },
      [](snd_pcm_t*, struct pollfd*, unsigned) { return 0; },
      [](int, const char*, void*** hints) {
        auto* list = new void*[fake->hints.size() + 1];
        for (size_t i = 0; i < fake->hints.size(); ++i) list[i] = &fake->hints[i];
        list[fake->hints.size()] = nullptr;
        *hints = list;
        return 0;
      },
      [](const void* hint, const char* id) -> char* {
        const auto* h = static_cast<const FakePcm::Hint*>(hint);
        return strdup(std::strcmp(id, "NAME") == 0 ? h->name : h->description);
      },
      [](void** hints) {
        delete[] hints;
        std::lock_guard<std::mutex> l(fake->m);
        ++fake->hintLists;
        fake->changed.notify_all();
        return 0;
      },
  };
  return api;
}

// What the device told its callback, and when.
struct Messages {
  struct Message {
    UINT message;
    DWORD_PTR param;
    Clock::time_point at;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Message> got;

  static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param, DWORD_PTR) {
    auto* self = reinterpret_cast<Messages*>(instance);
    std::lock_guard<std::mutex> hold(self->lock);
    self->got.push_back({message, param, Clock::now()});
    self->changed.notify_all();
  }
  // When `message` (about `header`, unless null) came, waiting for it up to `limit`.
  std::optional<Clock::time_point> WaitFor(UINT message, const WAVEHDR* header = nullptr,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> hold(lock);
    std::optional<Clock::time_point> at;
    changed.wait_for(hold, limit, [&] {
      for (const Message& m : got)
        if (m.message == message && (!header || m.param == reinterpret_cast<DWORD_PTR>(header))) at = m.at;
      return at.has_value();
    });
    return at;
  }
};

class WaveOutClockTest : public ::testing::Test {
 protected:
  WaveOutClockTest() {
    fake = &pcm;
  }
  ~WaveOutClockTest() override {
    device.reset();
    fake = nullptr;
  }

  HWAVEOUT Open(AlsaWaveOutOptions options = {}) {
    device = MakeAlsaWaveOut("fake", FakeApi(), options);
    HWAVEOUT handle = nullptr;
    EXPECT_EQ(device->Open(&handle, 0, &kMono16, reinterpret_cast<DWORD_PTR>(&Messages::Callback),
                           reinterpret_cast<DWORD_PTR>(&messages), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return handle;
  }
  // A header of `frames` frames numbered from 0 in each pass, prepared.
  WAVEHDR& Header(HWAVEOUT handle, size_t frames, DWORD flags = 0, DWORD loops = 0) {
    auto& samples = samples_.emplace_back(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = int16_t(i);
    WAVEHDR& header = headers_.emplace_back();
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = DWORD(frames * 2);
    header.dwFlags = flags;
    header.dwLoops = loops;
    EXPECT_EQ(device->PrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    return header;
  }
  // Writes `header`; when it was written.
  Clock::time_point Play(HWAVEOUT handle, WAVEHDR& header) {
    const Clock::time_point written = Clock::now();
    EXPECT_EQ(device->Write(handle, &header, sizeof header), MMSYSERR_NOERROR);
    return written;
  }
  Clock::time_point Play(HWAVEOUT handle, size_t frames, DWORD flags = 0, DWORD loops = 0) {
    return Play(handle, Header(handle, frames, flags, loops));
  }
  void Stop(HWAVEOUT handle) {
    EXPECT_EQ(device->Reset(handle), MMSYSERR_NOERROR);
    for (WAVEHDR& header : headers_) EXPECT_EQ(device->UnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  }
  size_t Logged(const std::string& part) { return log.Count(part); }

  // Frames heard from `from` on whose number is more than `slack` frames off
  // the one the clock says, a device playing since `written`; also how many
  // were heard.
  struct Heard {
    size_t frames = 0;
    size_t off = 0;
    std::string first;
  };
  Heard HeardAgainstTheClock(Clock::time_point written, Clock::time_point from, Clock::time_point until,
                             int64_t slack, int64_t pass = 32768, unsigned channel = 0) {
    std::lock_guard<std::mutex> l(pcm.m);
    Heard heard;
    for (auto& stream : pcm.streams) {
      const int64_t hw = stream->Hw(Clock::now());
      for (int64_t p = 0; p < hw; ++p) {
        const Clock::time_point at = stream->HeardAt(p);
        if (at < from || at >= until) continue;
        ++heard.frames;
        const int64_t clock = int64_t(SecondsSince(written, at) * kRate) % pass;
        const int64_t off = std::abs(stream->Sample(p, channel) - clock);
        if (std::min(off, pass - off) <= slack) continue;
        if (heard.off++ == 0)
          heard.first = "frame " + std::to_string(stream->Sample(p, channel)) + " heard at " +
                        std::to_string(SecondsSince(written, at)) + " s where the clock says " +
                        std::to_string(clock);
      }
    }
    return heard;
  }
  // Places where the frame numbers written to the streams do not follow each other.
  size_t Jumps() {
    std::lock_guard<std::mutex> l(pcm.m);
    size_t jumps = 0;
    for (auto& stream : pcm.streams)
      for (int64_t p = 1; p < stream->Appl(); ++p) jumps += stream->Sample(p, 0) != stream->Sample(p - 1, 0) + 1;
    return jumps;
  }

  FakePcm pcm;
  alsatest::CapturedLog log;
  std::unique_ptr<WaveOutDevice> device;
  Messages messages;
  std::deque<std::vector<int16_t>> samples_;
  std::deque<WAVEHDR> headers_;
  alsatest::Watchdog watchdog{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Within the tolerance (two periods here), a period the device reports late,
// and a little scheduling.
constexpr int64_t kSlack = 2 * kPeriod + kPeriod + kRate / 50;

struct FaultRow {
  const char* name;
  void (*fault)(FakePcm&);  // at 0.8 s
  void (*mend)(FakePcm&);   // 0.6 s later
  size_t streams;           // opened in all, the one corked at the open included
  size_t jumps;             // in the frames written to them
};
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class FaultTest : public WaveOutClockTest, public ::testing::WithParamInterface<FaultRow> {};

// A device that takes nothing for 0.6 s (or runs dry and is replaced) is
// heard in step with the clock again within its buffer's length, after one
// jump; before the fault it is in step too.
TEST_P(FaultTest, HeardInStepWithTheClockBeforeAndSoonAfter) {
  const HWAVEOUT handle = Open();
  const Clock::time_point written = Play(handle, 24000);
  std::this_thread::sleep_for(milliseconds(800));
  const Clock::time_point faulted = Clock::now();
  {
    std::lock_guard<std::mutex> l(pcm.m);
    GetParam().fault(pcm);
  }
  std::this_thread::sleep_for(milliseconds(600));
  const Clock::time_point mended = Clock::now();
  {
    std::lock_guard<std::mutex> l(pcm.m);
    GetParam().mend(pcm);
  }
  std::this_thread::sleep_for(milliseconds(1200));
  const Clock::time_point until = Clock::now();
  int64_t calls;
  {
    std::lock_guard<std::mutex> l(pcm.m);
    calls = pcm.calls;
  }
  Stop(handle);

  const Heard before = HeardAgainstTheClock(written, written, faulted, kSlack);
  EXPECT_GT(before.frames, size_t(0.7 * kRate));
  EXPECT_EQ(before.off, 0u) << before.first;
  // What the device held when it stalled is heard late; then the clock's.
  const Heard after = HeardAgainstTheClock(written, mended + milliseconds(150), until, kSlack);
  EXPECT_GT(after.frames, size_t(0.9 * kRate));
  EXPECT_EQ(after.off, 0u) << after.first;
  EXPECT_EQ(Jumps(), GetParam().jumps);
  EXPECT_EQ(pcm.streams.size(), GetParam().streams);
  EXPECT_EQ(pcm.OpenStreams(), 0);
  // About one wake a period, not a busy loop.
  EXPECT_LT(double(calls) / SecondsSince(written, until), 200.0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultRow{"Stall", [](FakePcm& p) { p.streams.back()->Turn(Clock::now(), true); },
                 [](FakePcm& p) { p.streams.back()->Turn(Clock::now(), false); }, 2, 1},
        // A server thawed after a freeze reports an underrun; its stream is replaced.
        FaultRow{"StallThenUnderrun", [](FakePcm& p) { p.streams.back()->Turn(Clock::now(), true); },
                 [](FakePcm& p) { p.availFaults.push_back(-EPIPE); }, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A device whose clock runs off the system's ------------------------------

constexpr WAVEFORMATEX kStereo16 = {WAVE_FORMAT_PCM, 2, kRate, 4 * kRate, 4, 16, 0};
constexpr int64_t kTonePeriod = 40;  // 200 Hz
// A looped header longer than a test's run (kRun and the read-ahead), so
// that the frame numbers in it never wrap: a cross-fade blends them too, and
// would blend across a wrap.
constexpr int64_t kPass = 32000;
constexpr auto kRun = std::chrono::milliseconds(3800);
// The defaults of the wave output at this rate.
constexpr int64_t kReadAhead = kBuffer + 2 * kPeriod;  // the latency and the tolerance
constexpr int64_t kBehind = 2 * kPeriod;               // the tolerance
constexpr int64_t kSpliceAt = kRate / 50;              // 20 ms

struct DriftRow {
  const char* name;
  double ratio;
  int64_t chunk = 1;
  double stallAt = -1, stallFor = 0;  // seconds after the write
  int64_t period = kTonePeriod;       // of the tone
};
void PrintTo(const DriftRow& row, std::ostream* os) { *os << row.name; }

class DriftTest : public WaveOutClockTest, public ::testing::WithParamInterface<DriftRow> {
 protected:
  // A looped header, left a sine of `period` frames and right its own frame number.
  WAVEHDR& ToneHeader(HWAVEOUT handle, int64_t period) {
    auto& samples = samples_.emplace_back(2 * kPass);
    for (int64_t i = 0; i < kPass; ++i) {
      samples[size_t(2 * i)] = int16_t(8191 * std::sin(2 * std::numbers::pi * double(i % period) / double(period)));
      samples[size_t(2 * i + 1)] = int16_t(i);
    }
    WAVEHDR& header = headers_.emplace_back();
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = DWORD(samples.size() * 2);
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 1000;
    EXPECT_EQ(device->PrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    return header;
  }
};

// Whatever the device's clock, what it plays is the tone unbroken (every
// frame equals the one a period earlier: it was moved only by whole
// periods), it never runs dry, it hears each frame near where the system's
// clock says, and the header's memory is read no further ahead of that clock
// than the latency and the tolerance, nor further behind than the tolerance.
// A tone too slow for a whole period to be within reach is moved with a
// cross-fade: it never steps by more than its own steepest slope allows.
TEST_P(DriftTest, ToneIsUnbrokenNeverStarvedAndReadWithinItsBounds) {
  const DriftRow& row = GetParam();
  pcm.ratio = row.ratio;
  pcm.chunk = row.chunk;
  device = MakeAlsaWaveOut("fake", FakeApi(), {});
  HWAVEOUT handle = nullptr;
  ASSERT_EQ(device->Open(&handle, 0, &kStereo16, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  WAVEHDR& header = ToneHeader(handle, row.period);
  const Clock::time_point written = Play(handle, header);
  if (row.stallAt >= 0) {
    std::this_thread::sleep_until(written + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(row.stallAt)));
    {
      std::lock_guard<std::mutex> l(pcm.m);
      pcm.streams.back()->Turn(Clock::now(), true);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(row.stallFor));
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.streams.back()->Turn(Clock::now(), false);
  }
  std::this_thread::sleep_until(written + kRun);
  const Clock::time_point until = Clock::now();
  Stop(handle);

  {
    std::lock_guard<std::mutex> l(pcm.m);
    ASSERT_EQ(pcm.streams.size(), 2u);  // corked at the open, and this one
    FakeStream& stream = *pcm.streams.back();
    ASSERT_GT(stream.Appl(), int64_t(3 * kRate));
    size_t breaks = 0;
    int steepest = 0;
    for (int64_t p = row.period; p < stream.Appl(); ++p) {
      breaks += stream.Sample(p, 0) != stream.Sample(p - row.period, 0);
      steepest = std::max(steepest, std::abs(stream.Sample(p, 0) - stream.Sample(p - 1, 0)));
    }
    if (row.period <= kTonePeriod)
      EXPECT_EQ(breaks, 0u) << "the tone was cut other than by whole periods";
    else
      EXPECT_GT(breaks, 0u) << "no correction was needed: the row shows nothing";
    // The sine's own steepest step, and a little for the fade.
    EXPECT_LE(steepest, int(3 * 8191 * 2 * std::numbers::pi / double(row.period)) + 2) << "a click";
    EXPECT_EQ(stream.dry, 0) << "the device ran dry";
    int64_t ahead = -kPass, behind = -kPass;
    for (const FakeStream::Written& w : stream.writes) {
      const int64_t clock = int64_t(SecondsSince(written, w.at) * kRate);
      for (int64_t p = w.first; p < w.first + w.count; ++p) {
        const int64_t lead = ((stream.Sample(p, 1) - clock) % kPass + kPass + kPass / 2) % kPass - kPass / 2;
        ahead = std::max(ahead, lead);
        behind = std::max(behind, -lead);
      }
    }
    EXPECT_LE(ahead, kReadAhead) << "read too far ahead of the clock";
    EXPECT_LE(behind, kBehind) << "read too far behind the clock";
  }
  // Heard near the clock: within a splice's reach, and a chunk for a device
  // that takes its frames a chunk at a time; from a second after a stall.
  const double from = row.stallAt >= 0 ? row.stallAt + row.stallFor + 1 : 0.3;
  const Heard heard = HeardAgainstTheClock(
      written, written + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(from)), until,
      2 * kSpliceAt + row.chunk, kPass, 1);
  EXPECT_GT(heard.frames, size_t(kRate));
  EXPECT_EQ(heard.off, 0u) << heard.first;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, DriftTest,
    ::testing::Values(DriftRow{"Even", 1.0}, DriftRow{"HundredPpmFast", 1.0001}, DriftRow{"HundredPpmSlow", 0.9999},
                      DriftRow{"OnePercentFast", 1.01}, DriftRow{"OnePercentSlow", 0.99},
                      DriftRow{"TwoPercentFast", 1.02}, DriftRow{"TwoPercentSlow", 0.98},
                      // A sound server that hands out a period at a time.
                      DriftRow{"TwoPercentFastByPeriods", 1.02, int64_t(kPeriod)},
                      // One that takes its whole buffer at once.
                      DriftRow{"OnePercentSlowWholeBuffers", 0.99, int64_t(kBuffer)},
                      DriftRow{"Stalled", 1.01, 1, 1.0, 0.6},
                      // 20 Hz: a period is further than a move may reach.
                      DriftRow{"SlowToneTwoPercentFast", 1.02, 1, -1, 0, 400},
                      DriftRow{"SlowToneTwoPercentSlow", 0.98, 1, -1, 0, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// A sink that takes everything at once (ALSA's file and null plugins) is fed
// at the clock's pace, every frame once and in order.
TEST_F(WaveOutClockTest, SinkThatIsNotPacedIsFedOnTheClock) {
  pcm.paced = false;
  const HWAVEOUT handle = Open();
  const Clock::time_point written = Play(handle, 24000);
  std::this_thread::sleep_for(milliseconds(1000));
  size_t taken;
  {
    std::lock_guard<std::mutex> l(pcm.m);
    taken = pcm.streams.back()->frames.size();
  }
  const double elapsed = SecondsSince(written, Clock::now());
  Stop(handle);
  // Ahead by ALSA's buffer and the tolerance at most, as a device's fill.
  EXPECT_LE(double(taken), elapsed * kRate + kBuffer + 2 * kPeriod + kPeriod);
  EXPECT_GE(double(taken), 0.9 * kRate);
  EXPECT_EQ(Jumps(), 0u);
}

// Without a device the clock goes on: a header comes back done when a device
// would have played all its passes, and the next is heard where the clock is
// once the device is back.
TEST_F(WaveOutClockTest, LostDeviceIsLoggedOnceReopenedOnceASecondAndFollowedAgain) {
  const HWAVEOUT handle = Open();
  WAVEHDR& first = Header(handle, 8000, WHDR_BEGINLOOP | WHDR_ENDLOOP, 2);
  WAVEHDR& second = Header(handle, 8000, WHDR_BEGINLOOP | WHDR_ENDLOOP, 4);
  const Clock::time_point written = Play(handle, first);
  Play(handle, second);
  std::this_thread::sleep_for(milliseconds(500));
  int64_t callsBefore;
  {
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.lostError = -ENODEV;
    pcm.openError = -ECONNREFUSED;
    callsBefore = pcm.calls;
    pcm.openTimes.clear();
  }
  std::this_thread::sleep_for(milliseconds(2600));
  std::vector<Clock::time_point> reopens;
  int64_t callsLost;
  const Clock::time_point mended = Clock::now();
  {
    std::lock_guard<std::mutex> l(pcm.m);
    reopens = pcm.openTimes;
    callsLost = pcm.calls - callsBefore;
    pcm.lostError = 0;
    pcm.openError = 0;
  }
  EXPECT_EQ(Logged("went away"), 1u);
  ASSERT_GE(reopens.size(), 2u);
  EXPECT_LE(reopens.size(), 3u);
  for (size_t i = 1; i < reopens.size(); ++i) EXPECT_GE(reopens[i] - reopens[i - 1], milliseconds(990));
  EXPECT_LT(callsLost, 10) << "the device thread spins while the device is away";
  const auto firstDone = messages.WaitFor(WOM_DONE, &first, milliseconds(0));
  ASSERT_TRUE(firstDone.has_value());
  EXPECT_GE(SecondsSince(written, *firstDone), 1.99);
  EXPECT_LE(SecondsSince(written, *firstDone), 2.3);

  const auto secondDone = messages.WaitFor(WOM_DONE, &second);
  ASSERT_TRUE(secondDone.has_value());
  EXPECT_NEAR(SecondsSince(written, *secondDone), 6.0, 0.25);
  const Heard back = HeardAgainstTheClock(written, mended + milliseconds(1150), written + milliseconds(5800), kSlack, 8000);
  EXPECT_GT(back.frames, size_t(1.2 * kRate)) << "the device was not reopened";
  EXPECT_EQ(back.off, 0u) << back.first;
  EXPECT_EQ(Logged("went away"), 1u);
  Stop(handle);
}

// A server that stops answering holds the device thread inside its calls;
// the caller's reset and close return all the same, and once the reset has
// returned nothing reads the header's memory.
TEST_F(WaveOutClockTest, ResetAndCloseReturnWhileTheServerHoldsTheDevice) {
  const HWAVEOUT handle = Open();
  auto* freed = new std::vector<int16_t>(4000, 7);
  WAVEHDR header{};
  header.lpData = reinterpret_cast<char*>(freed->data());
  header.dwBufferLength = DWORD(freed->size() * 2);
  header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  header.dwLoops = 0xFFFFFFFF;
  ASSERT_EQ(device->PrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(device->Write(handle, &header, sizeof header), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(milliseconds(200));
  {
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.holdDrop = pcm.holdClose = true;
  }
  Clock::time_point begin = Clock::now();
  ASSERT_EQ(device->Reset(handle), MMSYSERR_NOERROR);
  // The stand-in holds until it is released below: a reset that waited would hang.
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(1));
  EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_TRUE(messages.WaitFor(WOM_DONE, &header, milliseconds(0)).has_value()) << "sent by the reset itself";
  delete freed;  // the sanitizers catch any later read
  EXPECT_EQ(device->UnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
  begin = Clock::now();
  EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(2));
  EXPECT_TRUE(messages.WaitFor(WOM_CLOSE, nullptr, milliseconds(0)).has_value());
  EXPECT_EQ(Logged("does not answer"), 1u);
  // The thread left behind ends by itself once the server answers.
  pcm.Release(&FakePcm::holdDrop);
  pcm.Release(&FakePcm::holdClose);
  std::unique_lock<std::mutex> l(pcm.m);
  EXPECT_TRUE(pcm.changed.wait_for(l, std::chrono::seconds(5), [&] { return pcm.opens == pcm.closes; }));
}

struct HoldRow {
  const char* name;
  bool FakePcm::*hold;
  bool server;  // a sound server's stream (replaced) or a card's (closed, prepared)
};
void PrintTo(const HoldRow& row, std::ostream* os) { *os << row.name; }

class HeldDeviceTest : public WaveOutClockTest, public ::testing::WithParamInterface<HoldRow> {};

// A device that hangs in any of its calls (a frozen server), at a stop, a
// start, a replacement or a recovery: every call of the caller returns
// within 50 ms all the same, and a close within its wait for the thread.
TEST_P(HeldDeviceTest, CallsReturnWhileTheDeviceHangs) {
  pcm.server = GetParam().server;
  const HWAVEOUT handle = Open();
  WAVEHDR& header = Header(handle, 8000, WHDR_BEGINLOOP | WHDR_ENDLOOP, 100);
  Play(handle, header);
  std::this_thread::sleep_for(milliseconds(300));
  {
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.*GetParam().hold = true;
    pcm.availFaults.push_back(-EPIPE);  // a recovery: a replacement, or a prepare on a card
  }
  Clock::duration longest{};
  auto timed = [&](auto call) {
    const Clock::time_point begin = Clock::now();
    EXPECT_EQ(call(), MMSYSERR_NOERROR);
    longest = std::max(longest, Clock::now() - begin);
  };
  for (int round = 0; round < 4; ++round) {
    std::this_thread::sleep_for(milliseconds(60));
    timed([&] { return device->Reset(handle); });  // a drop next
    std::this_thread::sleep_for(milliseconds(60));
    timed([&] { return device->Write(handle, &header, sizeof header); });  // an open, a close
  }
  timed([&] { return device->Reset(handle); });
  timed([&] { return device->UnprepareHeader(handle, &header, sizeof header); });
  EXPECT_LT(longest, milliseconds(50));
  {
    std::lock_guard<std::mutex> l(pcm.m);
    EXPECT_GT(pcm.held, 0) << "the device thread never reached the call that hangs";
  }
  const Clock::time_point begin = Clock::now();
  EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
  EXPECT_LT(Clock::now() - begin, milliseconds(300 + 200));
  // The thread left behind ends by itself once the device answers: its last
  // word is the count of its wakes, with every stream closed.
  pcm.Release(GetParam().hold);
  const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
  while (Logged(" wakes, ") == 0 && Clock::now() < until) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(Logged(" wakes, "), 1u);
  EXPECT_EQ(pcm.OpenStreams(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HeldDeviceTest,
    ::testing::Values(HoldRow{"DropOnAServer", &FakePcm::holdDrop, true},
                      HoldRow{"OpenOnAServer", &FakePcm::holdOpen, true},
                      HoldRow{"CloseOnAServer", &FakePcm::holdClose, true},
                      HoldRow{"OpenOnACard", &FakePcm::holdOpen, false},
                      HoldRow{"CloseOnACard", &FakePcm::holdClose, false},
                      HoldRow{"PrepareOnACard", &FakePcm::holdPrepare, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing playing: the stream is corked (dropped, kept open for a server) and
// a new header replaces it by a fresh one; never more than two at a time.
TEST_F(WaveOutClockTest, IdleStreamIsCorkedAndReplacedWhenSoundComesAgain) {
  const HWAVEOUT handle = Open();
  WAVEHDR& header = Header(handle, 24000);
  Play(handle, header);
  std::this_thread::sleep_for(milliseconds(300));
  int dropsBefore = 0;
  {
    std::lock_guard<std::mutex> l(pcm.m);
    dropsBefore = pcm.drops;
  }
  ASSERT_EQ(device->Reset(handle), MMSYSERR_NOERROR);
  {
    std::unique_lock<std::mutex> l(pcm.m);
    EXPECT_TRUE(pcm.changed.wait_for(l, std::chrono::seconds(5), [&] { return pcm.drops > dropsBefore; }));
    EXPECT_EQ(pcm.opens - pcm.closes, 1);
  }
  const Clock::time_point written = Play(handle, header);
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(pcm.OpenStreams(), 1);
  EXPECT_EQ(pcm.streams.size(), 3u);  // corked at the open, the first sound's, this one
  const Heard heard = HeardAgainstTheClock(written, written, written + milliseconds(450), kSlack);
  EXPECT_GT(heard.frames, size_t(0.3 * kRate));
  EXPECT_EQ(heard.off, 0u) << heard.first;
  Stop(handle);
  EXPECT_EQ(pcm.OpenStreams(), 0);
}

// Messages one at a time, whichever thread sends them, and none of the
// device thread's after the reset that handed every header back: here the
// device thread is busy handing back short headers when the reset comes.
TEST_F(WaveOutClockTest, ResetIsTheLastWordAndMessagesNeverOverlap) {
  struct Watch {
    std::atomic<int> inside{0}, most{0};
    std::atomic<bool> reset{false};
    std::atomic<int> afterReset{0};
    static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
      auto* self = reinterpret_cast<Watch*>(instance);
      const int now = ++self->inside;
      int most = self->most;
      while (now > most && !self->most.compare_exchange_weak(most, now)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      if (message == WOM_DONE && self->reset) ++self->afterReset;
      --self->inside;
    }
  };
  for (int round = 0; round < 12; ++round) {
    Watch watch;
    device = MakeAlsaWaveOut("fake", FakeApi(), {});
    HWAVEOUT handle = nullptr;
    ASSERT_EQ(device->Open(&handle, 0, &kMono16, reinterpret_cast<DWORD_PTR>(&Watch::Callback),
                           reinterpret_cast<DWORD_PTR>(&watch), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<WAVEHDR*> queued;
    for (int i = 0; i < 200; ++i) {
      WAVEHDR& header = Header(handle, 16);  // 2 ms each
      Play(handle, header);
      queued.push_back(&header);
    }
    std::this_thread::sleep_for(milliseconds(150 + 7 * round));
    ASSERT_EQ(device->Reset(handle), MMSYSERR_NOERROR);
    watch.reset = true;
    for (WAVEHDR* header : queued) EXPECT_EQ(header->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(watch.afterReset, 0) << "a header came back after the reset had returned";
    EXPECT_EQ(watch.most, 1) << "two messages at once";
    for (WAVEHDR* header : queued) EXPECT_EQ(device->UnprepareHeader(handle, header, sizeof *header), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
    device.reset();
    headers_.clear();
    samples_.clear();
  }
}

// Writes that take nothing although the device reports room are waited on,
// never retried at once; the sound goes on once they are taken again.
TEST_F(WaveOutClockTest, WritesThatTakeNothingAreNotRetriedAtOnce) {
  const HWAVEOUT handle = Open();
  Play(handle, 24000);
  std::this_thread::sleep_for(milliseconds(300));
  int64_t before, taken;
  {
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.refuseWrites = true;
    before = pcm.calls;
  }
  std::this_thread::sleep_for(milliseconds(500));
  {
    std::lock_guard<std::mutex> l(pcm.m);
    pcm.refuseWrites = false;
    EXPECT_LT(pcm.calls - before, 100) << "the device thread spins on refused writes";
    taken = pcm.streams.back()->Appl();
  }
  std::this_thread::sleep_for(milliseconds(1000));
  {
    std::lock_guard<std::mutex> l(pcm.m);
    EXPECT_GT(pcm.streams.back()->Appl() - taken, int64_t(0.8 * kRate)) << "the sound did not go on";
  }
  Stop(handle);
}

// The start-up calls' bounded work needs a thread of its own; without one
// they fail at once rather than run it unbounded on the caller's thread.
TEST_F(WaveOutClockTest, StartUpCallsWithoutAThreadFailAtOnce) {
  device = MakeAlsaWaveOut("fake", FakeApi());
  // Far sooner than the bounded wait a thread would have been given.
  const Clock::time_point begin = Clock::now();
  FailNextThreadStarts(1);
  EXPECT_EQ(device->GetNumDevs(), 0u);
  FailNextThreadStarts(1);
  WAVEOUTCAPSA caps{};
  EXPECT_EQ(device->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NODRIVER);
  EXPECT_LT(Clock::now() - begin, AlsaWaveOutOptions{}.startUpWait / 10);
  EXPECT_EQ(pcm.opens, 0) << "the device was opened on the caller's thread";
  EXPECT_EQ(device->GetNumDevs(), 1u);
}

TEST_F(WaveOutClockTest, DeviceThreadThatCannotStartFailsTheOpen) {
  device = MakeAlsaWaveOut("fake", FakeApi());
  HWAVEOUT handle = nullptr;
  FailNextThreadStarts(1);
  EXPECT_EQ(device->Open(&handle, 0, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_NOMEM);
  EXPECT_EQ(pcm.opens, 0);
  ASSERT_EQ(device->Open(&handle, 0, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(device->Close(handle), MMSYSERR_NOERROR);
}

// At start-up a server that does not answer is no device, after a bounded wait.
TEST_F(WaveOutClockTest, StartUpCallsGiveUpOnADeviceThatDoesNotAnswer) {
  AlsaWaveOutOptions options;
  options.startUpWait = milliseconds(200);
  device = MakeAlsaWaveOut("fake", FakeApi(), options);
  pcm.holdOpen = true;
  const Clock::time_point begin = Clock::now();
  EXPECT_EQ(device->GetNumDevs(), 0u);
  WAVEOUTCAPSA caps{};
  EXPECT_EQ(device->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NODRIVER);
  HWAVEOUT handle = nullptr;
  EXPECT_EQ(device->Open(&handle, 0, &kMono16, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(3));
  pcm.Release(&FakePcm::holdOpen);
  std::unique_lock<std::mutex> l(pcm.m);
  // The calls left behind end by themselves, the name's look-up last.
  EXPECT_TRUE(pcm.changed.wait_for(l, std::chrono::seconds(5), [&] {
    return pcm.opens == 3 && pcm.closes == 3 && pcm.hintLists == 1;
  }));
}

struct NameRow {
  const char* name;
  const char* pcm;
  std::vector<FakePcm::Hint> hints;
  const char* shown;
};
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class DeviceNameTest : public WaveOutClockTest, public ::testing::WithParamInterface<NameRow> {};

// The device's name is its description in ALSA's hints (the first line, at
// most 31 bytes, no trailing blank; for a sentence about the route, the sound
// server it names); without one, something that tells more than "default".
TEST_P(DeviceNameTest, IsTheFirstLineOfTheHintCut) {
  pcm.hints = GetParam().hints;
  device = MakeAlsaWaveOut(GetParam().pcm, FakeApi());
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(device->GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, GetParam().shown);
  EXPECT_EQ(pcm.OpenStreams(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, DeviceNameTest,
    ::testing::Values(
        NameRow{"PulseAudio", "default",
                {{"null", "Discard all samples"}, {"default", "Playback/recording through the PulseAudio sound server"}},
                "PulseAudio sound server"},
        NameRow{"PipeWire", "default", {{"default", "Default ALSA Output (currently PipeWire Media Server)"}},
                "PipeWire Media Server"},
        NameRow{"LongCardName", "default", {{"default", "HDA Intel PCH, ALC3246 Analog with a long tail"}},
                "HDA Intel PCH, ALC3246 Analog w"},
        NameRow{"TwoLines", "default", {{"default", "Default Audio Device\nHDA Intel PCH"}}, "Default Audio Device"},
        NameRow{"NoHint", "default", {{"null", "Discard all samples"}}, "ALSA default output"},
        NameRow{"NamedPcmWithoutHint", "wave_out_null_with_a_name_longer_than_thirty_one", {},
                "wave_out_null_with_a_name_longe"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
