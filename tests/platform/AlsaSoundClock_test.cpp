// The player against a stand-in device that plays on a clock of its own: a
// card whose crystal runs fast or slow, a server that stalls and then takes
// its whole buffer at once, devices that take everything (a file, the null
// plugin), devices whose calls hang, and a synchronous caller whose device
// stops playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AlsaSound.h"
#include "alsa/CapturedLog.h"
#include "alsa/TestImages.h"
#include "alsa/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using alsatest::ExpectedOutput;
using alsatest::Format;
using alsatest::MakeImage;
using alsatest::SpreadSamples;
using platform::AlsaSound;
using platform::AlsaSoundOptions;
using Clock = std::chrono::steady_clock;

constexpr unsigned kRate = 8000;
constexpr long kBuffer = 400;  // 50 ms
constexpr long kPeriod = 100;
constexpr Format kMono16{1, kRate, 16};

// Hang checks: a call that must not wait returns within these while the
// stand-in holds the worker for seconds. Sanitizer builds run slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif
constexpr auto kCallBound = 50ms * kSlowdown;
constexpr auto kCloseBound = 300ms * kSlowdown;
constexpr auto kHeldFor = 3s;  // longer than any bound: "forever" to a caller

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One device, one stream at a time. From the first write it wants frames at
// kRate × clock on the system clock; what it wants and does not find in its
// buffer is a gap. A stall stops it; after one it may take its whole buffer
// at once into a reserve of its own (as a server refilling its sink does),
// and a bursting device does that whenever its reserve runs out.
struct ClockedPcm {
  std::mutex m;
  std::condition_variable changed;

  snd_pcm_type_t type = SND_PCM_TYPE_IOPLUG;
  double clock = 1.0;
  bool unpaced = false;    // takes every frame at once
  bool bursts = false;     // takes its whole buffer whenever its reserve is empty
  long greedy = 0;         // frames it takes at once, all it is given, when it starts
  bool readyFds = false;   // its descriptor is always ready, as the null plugin's
  bool writesTakeNothing = false;
  int writeError = 0;      // 0, or what every write returns
  int availError = 0;      // 0, or what every avail returns
  int faultAtWrite = -1;   // the index of a write that fails with -EPIPE
  std::string hold;        // a call that waits (up to kHeldFor) until released; "all": every call

  bool started = false, stalled = false;
  Clock::time_point last;
  double due = 0;  // frames wanted since the start
  long played = 0, queued = 0, reserve = 0;
  long gaps = 0, gapFrames = 0, overfills = 0;
  long calls = 0, writes = 0, opens = 0, open = 0, drops = 0;
  int held = 0;    // calls waiting in a hold
  int inCall = 0;  // calls not yet returned
  std::vector<int16_t> written;
  int readyPipe[2] = {-1, -1};

  ClockedPcm() {
    if (pipe(readyPipe) == 0) (void)!write(readyPipe[1], "x", 1);
  }
  ~ClockedPcm() {
    for (int fd : readyPipe)
      if (fd >= 0) close(fd);
  }

  // Brings the device up to `now`.
  void Advance(Clock::time_point now) {
    if (started && !stalled) due += Seconds(now - last) * kRate * clock;
    last = now;
    const long grabbed = std::min(queued, greedy);
    greedy -= grabbed;
    queued -= grabbed;
    reserve += grabbed;
    long want = long(due) - played;
    if (unpaced) want = std::max(want, queued + reserve);
    if (want <= 0) return;
    played += want;
    const long fromReserve = std::min(reserve, want);
    reserve -= fromReserve;
    want -= fromReserve;
    if (want > 0 && bursts) {
      reserve = queued;
      queued = 0;
      const long more = std::min(reserve, want);
      reserve -= more;
      want -= more;
    }
    const long taken = std::min(queued, want);
    queued -= taken;
    want -= taken;
    if (want > 0) {
      ++gaps;
      gapFrames += want;
    }
  }
  void Stall(bool on, bool takeWholeBuffer = false) {
    std::lock_guard<std::mutex> l(m);
    Advance(Clock::now());
    stalled = on;
    if (!on && takeWholeBuffer) {
      reserve += queued;
      queued = 0;
    }
    changed.notify_all();
  }
  // Every call passes here: counted, and held when its name is held.
  void Enter(std::unique_lock<std::mutex>& l, const char* call) {
    ++calls;
    ++inCall;
    const Clock::time_point until = Clock::now() + kHeldFor;
    while ((hold == call || hold == "all") && Clock::now() < until) {
      ++held;
      changed.notify_all();
      changed.wait_until(l, until);
      --held;
    }
    Advance(Clock::now());
  }
  void Release() {
    std::lock_guard<std::mutex> l(m);
    hold.clear();
    changed.notify_all();
  }
};

ClockedPcm* pcm = nullptr;

// A call into the device, from its start to its return.
struct Call {
  std::unique_lock<std::mutex> l;
  explicit Call(const char* name) : l(pcm->m) { pcm->Enter(l, name); }
  ~Call() {
    --pcm->inCall;
    pcm->changed.notify_all();
  }
};

const platform::AlsaApi& ClockedApi() {
  static const platform::AlsaApi api{
      [](snd_pcm_t** handle, const char*, snd_pcm_stream_t, int) {
        Call call("open");
        ++pcm->opens;
        ++pcm->open;
        pcm->started = false;
        pcm->queued = pcm->reserve = 0;
        *handle = reinterpret_cast<snd_pcm_t*>(pcm);
        return 0;
      },
      [](snd_pcm_t*) {
        Call call("close");
        --pcm->open;
        pcm->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t*, snd_pcm_format_t, snd_pcm_access_t, unsigned, unsigned, int, unsigned) { return 0; },
      [](snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
        *buffer = kBuffer;
        *period = kPeriod;
        return 0;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t) { return 0; },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(pcm->m);
        return pcm->type;
      },
      [](snd_pcm_t*) -> snd_pcm_sframes_t {
        Call call("avail");
        return pcm->availError ? pcm->availError : kBuffer - pcm->queued;
      },
      [](snd_pcm_t*, const void* data, snd_pcm_uframes_t size) -> snd_pcm_sframes_t {
        Call call("write");
        if (pcm->writes++ == pcm->faultAtWrite) return -EPIPE;
        if (pcm->writeError) return pcm->writeError;
        if (pcm->writesTakeNothing) return 0;
        if (long(size) > kBuffer - pcm->queued) ++pcm->overfills;
        size = std::min<snd_pcm_uframes_t>(size, snd_pcm_uframes_t(kBuffer - pcm->queued));
        if (!pcm->started && size > 0) {
          pcm->started = true;
          pcm->last = Clock::now();
        }
        const auto* samples = static_cast<const int16_t*>(data);
        pcm->written.insert(pcm->written.end(), samples, samples + size * 2);
        pcm->queued += long(size);
        pcm->Advance(Clock::now());
        pcm->changed.notify_all();
        return snd_pcm_sframes_t(size);
      },
      [](snd_pcm_t*) {
        Call call("prepare");
        pcm->started = false;
        pcm->queued = pcm->reserve = 0;
        return 0;
      },
      [](snd_pcm_t*) {
        Call call("drop");
        ++pcm->drops;
        pcm->started = false;
        pcm->queued = pcm->reserve = 0;
        pcm->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t*) { return 0; },
      [](snd_pcm_t*, snd_pcm_sframes_t* delay) {
        Call call("delay");
        *delay = pcm->queued + pcm->reserve;
        return 0;
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(pcm->m);
        return pcm->readyFds ? 1 : 0;
      },
      [](snd_pcm_t*, struct pollfd* fds, unsigned space) {
        std::lock_guard<std::mutex> l(pcm->m);
        if (!pcm->readyFds || space < 1) return 0;
        fds[0] = {pcm->readyPipe[0], POLLIN, 0};
        return 1;
      },
      [](int, const char*, void*** hints) {
        *hints = new void*[1]{nullptr};
        return 0;
      },
      [](const void*, const char*) -> char* { return nullptr; },
      [](void** hints) {
        delete[] hints;
        return 0;
      },
  };
  return api;
}

class AlsaSoundClock : public ::testing::Test {
 protected:
  void SetUp() override { pcm = &device_; }
  void TearDown() override {
    device_.Release();
    sound_.reset();
    // A worker left behind goes on once its call returns, and closes its
    // stream last.
    Until([](ClockedPcm& d) { return d.held == 0 && d.inCall == 0 && d.open == 0; });
    pcm = nullptr;
  }
  AlsaSound& Make(AlsaSoundOptions options = {}) {
    sound_ = std::make_unique<AlsaSound>(ClockedApi(), options);
    return *sound_;
  }
  void Until(const std::function<bool(ClockedPcm&)>& done) {
    std::unique_lock<std::mutex> l(device_.m);
    device_.changed.wait(l, [&] {
      device_.Advance(Clock::now());
      return done(device_);
    });
  }
  // Samples the device once `wait` has passed.
  template <class T>
  T After(Clock::duration wait, const std::function<T(ClockedPcm&)>& read) {
    std::this_thread::sleep_for(wait);
    std::lock_guard<std::mutex> l(device_.m);
    device_.Advance(Clock::now());
    return read(device_);
  }

  ClockedPcm device_;
  alsatest::CapturedLog log_;
  std::unique_ptr<AlsaSound> sound_;
  alsatest::Watchdog watchdog_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// --- A device that paces itself, on a clock of its own ----------------------

struct PacedRow {
  const char* name;
  double clock;
  bool bursts;
  bool stall;   // 300 ms at 1 s, then the whole buffer at once
  long greedy;  // frames it takes at once when it starts
};
void PrintTo(const PacedRow& row, std::ostream* os) { *os << row.name; }

class PacedDevice : public AlsaSoundClock, public ::testing::WithParamInterface<PacedRow> {};

// At 2 % fast, a player that kept to the system clock would starve the
// buffer within 2.5 s.
TEST_P(PacedDevice, EndlessSoundIsNeverStarvedNorOverfilled) {
  const PacedRow& row = GetParam();
  device_.clock = row.clock;
  device_.bursts = row.bursts;
  device_.greedy = row.greedy;
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 333));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  Until([](ClockedPcm& d) { return d.started; });
  const Clock::time_point start = Clock::now();
  if (row.stall) {
    std::this_thread::sleep_for(1s);
    device_.Stall(true);
    std::this_thread::sleep_for(300ms);
    device_.Stall(false, true);
  }
  const long played = After<long>(4s - (Clock::now() - start), [](ClockedPcm& d) { return d.played; });
  const double elapsed = Seconds(Clock::now() - start) - (row.stall ? 0.3 : 0.0);
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));

  std::lock_guard<std::mutex> l(device_.m);
  EXPECT_EQ(device_.gaps, 0) << device_.gapFrames << " frames missing";
  EXPECT_EQ(device_.overfills, 0);
  EXPECT_EQ(sound.Status().underruns, 0u);
  EXPECT_EQ(device_.opens, 1);
  // A device that takes a long stretch at once may look unpaced for a while.
  EXPECT_EQ(log_.Count("fed by the clock"), log_.Count("paces itself after all"));
  EXPECT_EQ(log_.Count("fed by the clock"), row.greedy ? 1u : 0u);
  // The device ran on its own clock, and took the loop frame after frame.
  EXPECT_NEAR(double(played), elapsed * kRate * row.clock, kBuffer + 2 * kPeriod);
  const std::vector<int16_t> once = ExpectedOutput(image, 0xFFFFFFFF);
  ASSERT_GE(device_.written.size(), size_t(played) * 2);
  for (size_t i = 0; i < size_t(played) * 2; ++i)
    ASSERT_EQ(device_.written[i], once[i % once.size()]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, PacedDevice,
    ::testing::Values(PacedRow{"TwoPercentFast", 1.02, false, false, 0},
                      PacedRow{"TwoPercentSlow", 0.98, false, false, 0},
                      PacedRow{"HalfAPercentFast", 1.005, false, false, 0},
                      PacedRow{"HalfAPercentSlow", 0.995, false, false, 0},
                      PacedRow{"HundredPpmFast", 1.0001, false, false, 0},
                      PacedRow{"HundredPpmSlow", 0.9999, false, false, 0},
                      PacedRow{"StallThenTheWholeBufferAtOnce", 1.02, false, true, 0},
                      PacedRow{"WholeBufferAtOnceEveryTime", 1.02, true, false, 0},
                      PacedRow{"WholeBufferAtOnceEveryTimeSlow", 0.98, true, false, 0},
                      PacedRow{"ASecondAtOnceWhenItStarts", 1.02, false, false, long(kRate)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A device that takes everything -----------------------------------------

struct UnpacedRow {
  const char* name;
  snd_pcm_type_t type;
  long lead;  // frames it may take ahead of the clock: a buffer, or what it took before it was found out
};
void PrintTo(const UnpacedRow& row, std::ostream* os) { *os << row.name; }

class UnpacedDevice : public AlsaSoundClock, public ::testing::WithParamInterface<UnpacedRow> {};

TEST_P(UnpacedDevice, IsFedAtTheClocksPaceWithoutSpinning) {
  device_.type = GetParam().type;
  device_.unpaced = true;
  device_.readyFds = true;
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 300));
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  struct Seen {
    long frames, calls;
    double at;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 4; ++i)
    seen.push_back(After<Seen>(400ms, [&](ClockedPcm& d) {
      return Seen{long(d.written.size() / 2), d.calls, Seconds(Clock::now() - start)};
    }));
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));  // before the image goes
  for (const Seen& s : seen) {
    SCOPED_TRACE(::testing::Message() << s.at << " s in");
    EXPECT_LE(s.frames, long(s.at * kRate) + GetParam().lead);
    EXPECT_GE(s.frames, long(s.at * kRate) - kBuffer);
  }
  // A round per period or so, not tens of thousands a second.
  const double callsPerPeriod = double(seen.back().calls - seen.front().calls) /
                                ((seen.back().at - seen.front().at) * kRate / kPeriod);
  EXPECT_LT(callsPerPeriod, 10.0);
  EXPECT_EQ(log_.Count("fed by the clock"), GetParam().type == SND_PCM_TYPE_IOPLUG ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, UnpacedDevice,
    ::testing::Values(UnpacedRow{"NullPlugin", SND_PCM_TYPE_NULL, kBuffer},
                      UnpacedRow{"FilePlugin", SND_PCM_TYPE_FILE, kBuffer},
                      UnpacedRow{"TakesEverythingUnderAnotherName", SND_PCM_TYPE_IOPLUG,
                                 3 * kBuffer + kPeriod}),
    [](const auto& info) { return std::string(info.param.name); });

// --- No round retries without waiting -----------------------------------------

struct BusyRow {
  const char* name;
  std::function<void(ClockedPcm&)> arrange;
  bool plays;  // the sound reaches the device
};
void PrintTo(const BusyRow& row, std::ostream* os) { *os << row.name; }

class BusyDevice : public AlsaSoundClock, public ::testing::WithParamInterface<BusyRow> {};

TEST_P(BusyDevice, WorkerWaitsBetweenTries) {
  GetParam().arrange(device_);
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 300));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  const long before = After<long>(200ms, [](ClockedPcm& d) { return d.calls; });
  const long after = After<long>(1s, [](ClockedPcm& d) { return d.calls; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  // A period is 12.5 ms: 80 of them in the second.
  EXPECT_LT(after - before, 800) << "calls in one second";
  std::lock_guard<std::mutex> l(device_.m);
  if (GetParam().plays) {
    EXPECT_EQ(device_.gaps, 0);
  } else {
    EXPECT_TRUE(device_.written.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, BusyDevice,
    ::testing::Values(BusyRow{"DescriptorsAlwaysReady", [](ClockedPcm& d) { d.readyFds = true; }, true},
                      BusyRow{"WritesTakeNothing", [](ClockedPcm& d) { d.writesTakeNothing = true; }, false},
                      BusyRow{"WritesSayTryAgain", [](ClockedPcm& d) { d.writeError = -EAGAIN; }, false},
                      BusyRow{"AvailSaysTryAgain", [](ClockedPcm& d) { d.availError = -EAGAIN; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Calls that hang never hold up a caller -----------------------------------

// Where the worker is when its call hangs.
enum class Moment { IdlePause, FirstStart, StartAfterThePause, RateChange, Underrun, WhilePlaying };

struct HeldRow {
  const char* name;
  snd_pcm_type_t type;
  const char* call;  // the call that hangs; "all": every call
  Moment when;
};
void PrintTo(const HeldRow& row, std::ostream* os) { *os << row.name; }

class HeldCall : public AlsaSoundClock, public ::testing::WithParamInterface<HeldRow> {
 protected:
  void Hold(const char* call) {
    std::lock_guard<std::mutex> l(device_.m);
    device_.hold = call;
  }
  // Brings the worker into the call that hangs.
  void Reach(const HeldRow& row, AlsaSound& sound, const std::vector<uint8_t>& image,
             const std::vector<uint8_t>& faster) {
    const DWORD loop = SND_MEMORY | SND_ASYNC | SND_LOOP;
    switch (row.when) {
      case Moment::IdlePause:
        Hold(row.call);
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
        break;
      case Moment::FirstStart:
        Hold(row.call);
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, loop));
        break;
      case Moment::StartAfterThePause:
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
        Until([](ClockedPcm& d) { return d.drops == 1; });
        Hold(row.call);
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, loop));
        break;
      case Moment::RateChange:
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, loop));
        Until([](ClockedPcm& d) { return d.started; });
        Hold(row.call);
        ASSERT_TRUE(sound.PlaySound(faster.data(), nullptr, loop));
        break;
      case Moment::Underrun: {
        std::lock_guard<std::mutex> l(device_.m);
        device_.faultAtWrite = 10;
        device_.hold = row.call;
      }
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, loop));
        break;
      case Moment::WhilePlaying:
        ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, loop));
        Until([](ClockedPcm& d) { return d.started; });
        Hold(row.call);
        break;
    }
    Until([](ClockedPcm& d) { return d.held > 0; });
  }
};

TEST_P(HeldCall, PlayAndStopReturnAtOnceAndClosingSoon) {
  const HeldRow& row = GetParam();
  device_.type = row.type;
  AlsaSoundOptions options;
  options.idleBeforePause = 150ms;
  AlsaSound& sound = Make(options);
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 300, 1));
  const auto faster = MakeImage({1, 16000, 16}, SpreadSamples(kMono16, 300, 2));
  Reach(row, sound, image, faster);

  Clock::duration worst{};
  for (int i = 0; i < 20; ++i) {
    const std::vector<uint8_t>& either = i % 2 ? image : faster;
    for (const auto& call : std::vector<std::function<bool()>>{
             [&] { return sound.PlaySound(either.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP); },
             [&] { return sound.PlaySound(nullptr, nullptr, 0); },
             [&] { return sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC); }}) {
      const Clock::time_point begin = Clock::now();
      EXPECT_TRUE(call());
      worst = std::max(worst, Clock::now() - begin);
    }
  }
  EXPECT_LE(worst, kCallBound) << "a call waited " << Seconds(worst) * 1000 << " ms";
  const Clock::time_point closing = Clock::now();
  sound_.reset();
  const Clock::duration closed = Clock::now() - closing;
  EXPECT_LE(closed, kCloseBound) << "closing took " << Seconds(closed) * 1000 << " ms";
  std::lock_guard<std::mutex> l(device_.m);
  EXPECT_EQ(device_.held, 1) << "the device let go before the checks were done";
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, HeldCall,
    ::testing::Values(HeldRow{"DropOfTheIdlePause", SND_PCM_TYPE_IOPLUG, "drop", Moment::IdlePause},
                      HeldRow{"CloseOfTheIdlePause", SND_PCM_TYPE_HW, "close", Moment::IdlePause},
                      HeldRow{"OpenOfTheFirstStream", SND_PCM_TYPE_IOPLUG, "open", Moment::FirstStart},
                      HeldRow{"OpenOfAReplacementAfterThePause", SND_PCM_TYPE_IOPLUG, "open",
                              Moment::StartAfterThePause},
                      HeldRow{"OpenInARateChange", SND_PCM_TYPE_IOPLUG, "open", Moment::RateChange},
                      HeldRow{"CloseInARateChange", SND_PCM_TYPE_HW, "close", Moment::RateChange},
                      HeldRow{"PrepareAfterAnUnderrun", SND_PCM_TYPE_HW, "prepare", Moment::Underrun},
                      HeldRow{"EveryCall", SND_PCM_TYPE_IOPLUG, "all", Moment::WhilePlaying}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A synchronous sound whose device stops playing ---------------------------

struct StallRow {
  const char* name;
  long at;      // frames written when the device stops
  bool frozen;  // its calls hang as well, holding the worker inside one
};
void PrintTo(const StallRow& row, std::ostream* os) { *os << row.name; }

class StalledSynchronousSound : public AlsaSoundClock, public ::testing::WithParamInterface<StallRow> {};

TEST_P(StalledSynchronousSound, ReturnsOncePlayOutStallHasPassedWithoutProgress) {
  const StallRow& row = GetParam();
  AlsaSoundOptions options;
  options.playOutStall = 400ms;
  AlsaSound& sound = Make(options);
  const size_t frames = 2 * kRate;
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, frames));
  Clock::time_point stopped;
  std::thread stopper([&] {
    Until([&](ClockedPcm& d) { return long(d.written.size() / 2) >= row.at; });
    stopped = Clock::now();
    if (row.frozen) {
      std::lock_guard<std::mutex> l(device_.m);
      device_.hold = "all";
    } else {
      device_.Stall(true);
    }
  });
  const bool played = sound.PlaySound(image.data(), nullptr, SND_MEMORY);
  const Clock::time_point returned = Clock::now();
  stopper.join();
  EXPECT_FALSE(played);
  EXPECT_GE(returned - stopped, options.playOutStall - 20ms) << "gave up before the stall was that long";
  EXPECT_LE(returned - stopped, options.playOutStall + 200ms * kSlowdown);
  EXPECT_EQ(log_.Count("stopped playing"), 1u);

  // Once the device plays again, so does the next sound, to its end.
  device_.Release();
  device_.Stall(false);
  const auto next = MakeImage(kMono16, SpreadSamples(kMono16, 500, 9));
  EXPECT_TRUE(sound.PlaySound(next.data(), nullptr, SND_MEMORY));
  std::lock_guard<std::mutex> l(device_.m);
  const std::vector<int16_t> expected = ExpectedOutput(next, 0xFFFFFFFF);
  EXPECT_TRUE(std::search(device_.written.begin(), device_.written.end(), expected.begin(), expected.end()) !=
              device_.written.end());
}

INSTANTIATE_TEST_SUITE_P(AlsaSound, StalledSynchronousSound,
                         ::testing::Values(StallRow{"InTheMiddle", kRate / 2, false},
                                           StallRow{"AtTheTail", 2 * kRate, false},
                                           StallRow{"InTheMiddleWithTheWorkerHeldInACall", kRate / 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
